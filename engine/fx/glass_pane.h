#pragma once
// GlassPane: a breakable pane of glass. Put it on an object with a collider (solid or
// trigger, with or without a body of its own) and a MeshRenderer (the built-in "glass"
// material looks the part).
//
// A strike shatters the pane when the striking body (the other side's body, tagged
// breakerTag unless that is empty) hits either
//   - fast enough: its speed just before the hit >= breakSpeed (units/s), or
//   - hard enough: the impact's impulse magnitude >= breakImpulse (N*s).
// The speed before the hit is the one the body had at the fixed step before the contact:
// each fixed step the pane notes the velocities of the dynamic bodies within watchRange
// of the colliders on its own object (one sphere query per collider, into storage that
// is reused). A body that crossed more than that in one step is judged by its speed after
// the step with the impact's impulse taken back; a trigger pane, which stops nothing, by
// its speed as it enters.
//
// shatter(): every live MeshRenderer on this object and below is cut into `shards`
// pieces that burst from the strike point with a share (carry) of the striker's velocity,
// fall under gravity, bounce on the plane y = groundHeight and fade out after
// shardLifetime seconds (render fragments: they never touch the game's bodies). The
// renderers are hidden, every collider of this object and below is disabled, an
// AudioSource on this object plays breakSound once, and the striker of a solid pane is
// given back passThrough x its speed before the hit, so it carries on through the glass
// instead of bouncing off it. A pane shatters once; a soft touch leaves it whole.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class Collider;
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
  float watchRange = 1;       // units around the pane's colliders where strikers are noted
  std::string breakSound = "glassShatter";

  // Breaks the pane now, from `point` (world) with shards carried along `velocity`.
  void shatter(const vec3& point, const vec3& velocity = vec3(0));
  void shatter();  // from the pane's centre, no carry
  bool isShattered() const { return shattered_; }
  // Shards still flying (0 before a shatter and after the last has faded).
  int shardCount() const;
  // Whether a strike by `body` at `speed` with `impulse` would break the pane.
  bool breaks(const Rigidbody* body, float speed, float impulse) const;

  void awake() override;
  void fixedUpdate() override;
  void onCollisionEnter(const Collision& c) override;
  void onTriggerEnter(Collider& other) override;
  static void reflect(TypeBuilder<GlassPane>& t);

 private:
  struct Seen {
    const Rigidbody* body;
    vec3 velocity;
  };
  const Seen* seen(const Rigidbody* body) const;

  std::vector<uint64_t> fragmentIds_;
  std::vector<Seen> seen_;         // bodies near the pane at the last fixed step
  std::vector<Collider*> nearby_;  // query scratch
  bool shattered_ = false;
};

}  // namespace rf
