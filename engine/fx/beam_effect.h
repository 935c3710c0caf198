#pragma once
// BeamEffect: a beam of light from its object along the object's forward axis (+z) to
// the first thing it meets, with sparks where it lands.
//
// cast(length, hit) traces the ray (every layer but "Ignore Raycast"; trigger volumes
// only when hitTriggers), then draws:
//   hit     the beam ends at the hit point; the hit effect moves there, faces back along
//           the surface normal and plays
//   no hit  the beam runs its full length; the hit effect stops (live sparks finish)
// and returns whether it hit, filling `hit`. With autoCast (the default) the effect calls
// cast(maxLength) itself in update, for a beam that only has to look right; a behaviour
// that acts on the hit clears autoCast and calls cast() from its own update.
//
// The beam is a thin cylinder with its own unlit, glowing, striped material whose stripes
// run along the beam at scrollSpeed repeats per second (the scrolling texture).
// Its pieces are child objects made on awake: "beam.core" (the cylinder) and, unless
// hitEffect names one, "beam.sparks" (a spark particle effect); copies of an object that
// already has them reuse them.
//
// switchOff() fades the beam out over fadeTime seconds (scaled) and hides it; while
// fading, isFadingOut() is true and cast() does nothing and returns false. switchOn()
// brings it back at once.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/physics/collision.h"

namespace rf {

class MeshRenderer;
class ParticleSystem;

class BeamEffect : public Component {
 public:
  float maxLength = 20;               // world units, for autoCast
  float width = 0.06f;                // world units
  Color color{1, 0.12f, 0.08f, 1};    // the beam's core
  Color stripeColor{1, 0.75f, 0.6f, 1};
  float glow = 2.5f;                  // emission intensity of the core
  float tiling = 3;                   // stripes per world unit of beam
  float scrollSpeed = 2;              // stripes per second running out from the emitter
  bool autoCast = true;
  bool hitTriggers = false;
  float fadeTime = 0.25f;             // seconds
  Ref<GameObject> hitEffect;          // placed at the hit; made on awake when unset

  bool cast(float length, RaycastHit& hit);
  bool cast(RaycastHit& hit) { return cast(maxLength, hit); }

  void switchOff();
  void switchOn();
  bool isOn() const { return on_; }
  bool isFadingOut() const { return fading_; }

  // What the last cast drew (world).
  bool hasHit() const { return hasHit_; }
  vec3 endPoint() const { return end_; }
  float length() const { return length_; }

  void awake() override;
  void update() override;
  static void reflect(TypeBuilder<BeamEffect>& t);

 private:
  void build();
  void draw(float length, float widthScale);
  void setHitEffect(bool playing);

  MeshRenderer* core_ = nullptr;
  Ref<GameObject> coreObject_;
  bool on_ = true;
  bool fading_ = false;
  float fadeLeft_ = 0;
  bool hasHit_ = false;
  bool sparking_ = false;
  vec3 end_{0};
  float length_ = 0;
  float scroll_ = 0;
};

}  // namespace rf
