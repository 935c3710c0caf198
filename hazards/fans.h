#pragma once
// Fans and wind: they blow bodies about for as long as they are enabled; other hazards
// finish the figure.
//
// Both fans push by forceStrength / d^2 along the fan's forward axis, as a force for one
// step. Closer than kMinWindDistance the distance counts as kMinWindDistance: a body
// touching the fan's face gets the strongest push, never an infinite one.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {
class Collider;
class Rigidbody;
}  // namespace rf

namespace hazards {
inline constexpr float kMinWindDistance = 0.5f;
// forceStrength / d^2 with d held at kMinWindDistance or more.
float windForce(float forceStrength, float distance);
}  // namespace hazards

// A fan of five parallel rays along its forward axis, from its position and from
// +-dist1, +-dist2 in world coordinates (the offsets do not turn with the fan). The first
// hit of each ray counts: a body part (tag "BodyPart") is pushed, anything else shields
// what lies behind it. Runs each frame, so the push depends on the frame rate.
class fanZo : public rf::Behaviour {
 public:
  float maxDistance = 100;
  float distanceToTarget = 0;  // last ray: hit distance of a push, 0 for a miss
  float forceStrength = 1000;
  float rayLength = 100;  // overlay lines only
  rf::Color rayColor{0, 0, 0, 1};
  rf::vec3 dist1{1, 0, 0};
  rf::vec3 dist2{2, 0, 0};

  void update() override;
  static void reflect(rf::TypeBuilder<fanZo>& t);

 private:
  void castRay(const rf::vec3& origin, const rf::vec3& dir);
};

// A fan whose wind is its trigger volume: every body inside is pushed each physics step,
// once per collider of it inside, whatever its tag.
class fan_trigger : public rf::Behaviour {
 public:
  rf::vec3 distance{0.0f};  // fan to the last collider pushed
  float forceStrength = 1000;

  void onTriggerStay(rf::Collider& other) override;
  static void reflect(rf::TypeBuilder<fan_trigger>& t);
};

// A tornado: each frame every body within tornadoRadius (a body on the collider's own
// object) is spun about world up and lifted, by impulses per second x the frame time.
// The tornado itself stays where the scene puts it.
class TornadoMovement : public rf::Behaviour {
 public:
  float tornadoRadius = 5;
  float tornadoRotationForce = 10;
  float tornadoUpwardForce = 5;

  void ApplyRotationalForce(rf::Rigidbody& body);
  void ApplyUpwardForce(rf::Rigidbody& body);

  void update() override;
  static void reflect(rf::TypeBuilder<TornadoMovement>& t);

 private:
  std::vector<rf::Collider*> inReach_;  // kept between frames: no allocation per frame
};
