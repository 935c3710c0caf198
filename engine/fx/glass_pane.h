#pragma once
// GlassPane: a breakable pane of glass. Put it on an object with a collider (solid or
// trigger, with or without a body of its own) and a MeshRenderer (the built-in "glass"
// material looks the part).
//
// A strike shatters the pane when the striking body (a dynamic or kinematic body of the
// other side, tagged breakerTag unless that is empty) hits either
//   - fast enough: its speed just before the hit >= breakSpeed (units/s), or
//   - hard enough: the impact's impulse magnitude >= breakImpulse (N*s).
// For a solid pane the speed before the hit is the body's speed after the step with the
// impact's impulse taken back; for a trigger pane it is the body's speed as it enters.
//
// shatter(): every live MeshRenderer on this object and below is cut into `shards`
// pieces that burst from the strike point with a share (carry) of the striker's velocity,
// fall under gravity, bounce on the plane y = groundHeight and fade out after
// shardLifetime seconds (render fragments: they never touch the game's bodies). The
// renderers are hidden, every collider of this object and below is disabled, an
// AudioSource on this object plays breakSound once, and the striker of a solid pane gets
// passThrough x the impulse the pane took back, so it carries on through the glass
// instead of bouncing off it. A pane shatters once; a soft touch leaves it whole.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class Rigidbody;

class GlassPane : public Component {
 public:
  float breakSpeed = 4;       // units/s
  float breakImpulse = 6;     // N*s
  std::string breakerTag;     // empty: any body breaks it
  int shards = 24;            // about this many pieces per renderer
  float shardSpeed = 1.5f;    // units/s outward from the strike point
  float carry = 0.35f;        // share of the striker's velocity the shards take along
  float shardLifetime = 2.2f; // seconds
  float fadeTime = 0.7f;      // seconds of fading at the end of the lifetime
  float groundHeight = 0;     // world y the shards bounce on
  float passThrough = 0.8f;   // 0 bounces off as from a wall, 1 keeps all the speed
  std::string breakSound = "glassShatter";

  // Breaks the pane now, from `point` (world) with shards carried along `velocity`.
  void shatter(const vec3& point, const vec3& velocity = vec3(0));
  void shatter();  // from the pane's centre, no carry
  bool isShattered() const { return shattered_; }
  // Shards still flying (0 before a shatter and after the last has faded).
  int shardCount() const;
  // Whether a strike by `body` at `speed` with `impulse` would break the pane.
  bool breaks(const Rigidbody* body, float speed, float impulse) const;

  void onCollisionEnter(const Collision& c) override;
  void onTriggerEnter(Collider& other) override;
  static void reflect(TypeBuilder<GlassPane>& t);

 private:
  std::vector<uint64_t> fragmentIds_;
  bool shattered_ = false;
};

}  // namespace rf
