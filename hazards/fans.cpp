/*
 * Pushes physics bodies with moving air in three ways. One fan casts rays every frame, another
 * acts on whatever stays in its trigger volume, and both take their strength from windForce(). The
 * tornado instead gathers the colliders around it each frame and gives their bodies a spin and a
 * lift.
 */
#include "hazards/fans.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/debug_draw.h"

namespace hazards {

float windForce(float forceStrength, float distance) {
  // Also keeps the division away from zero. With strength 1000, a distance of 10 gives 10, while
  // 0.1 is held at 0.5 and gives 4000.
  const float d = std::max(distance, kMinWindDistance);
  return forceStrength / (d * d);
}

}  // namespace hazards

// ---- fanZo

void fanZo::reflect(rf::TypeBuilder<fanZo>& t) {
  t.field("maxDistance", &fanZo::maxDistance)
      .field("distanceToTarget", &fanZo::distanceToTarget)
      .field("forceStrength", &fanZo::forceStrength)
      .field("rayLength", &fanZo::rayLength)
      .field("rayColor", &fanZo::rayColor)
      .field("dist1", &fanZo::dist1)
      .field("dist2", &fanZo::dist2);
}

void fanZo::update() {
  const rf::vec3 p = transform().position();
  const rf::vec3 f = rf::math::normalizeSafe(transform().forward());
  // The rays act independently, so a body struck by several of them is pushed by each.
  castRay(p, f);
  castRay(p + dist1, f);
  castRay(p - dist1, f);
  castRay(p + dist2, f);
  castRay(p - dist2, f);
}

void fanZo::castRay(const rf::vec3& origin, const rf::vec3& dir) {
  if (rf::debug::enabled()) rf::debug::drawRay(origin, dir * rayLength, rayColor);
  rf::RaycastHit hit;
  if (!rf::Physics::raycast(origin, dir, hit, maxDistance)) {
    distanceToTarget = 0;
    return;
  }
  rf::Rigidbody* rb = hit.rigidbody;
  // The tag is read from the body's object when there is one, so a collider on a child object
  // counts by its body's tag.
  rf::GameObject* obj = rb ? rb->gameObject() : hit.collider->gameObject();
  // Leaves distanceToTarget as the previous ray set it.
  if (!obj->compareTag("BodyPart")) return;  // an obstacle shields what lies behind it
  distanceToTarget = hit.distance;
  if (rb) rb->addForce(dir * hazards::windForce(forceStrength, hit.distance), rf::ForceMode::Force);
}

// ---- fan_trigger

void fan_trigger::reflect(rf::TypeBuilder<fan_trigger>& t) {
  t.field("distance", &fan_trigger::distance).field("forceStrength", &fan_trigger::forceStrength);
}

void fan_trigger::onTriggerStay(rf::Collider& other) {
  rf::Rigidbody* rb = other.attachedRigidbody();
  if (!rb) return;
  distance = other.transform().position() - transform().position();
  const rf::vec3 f = rf::math::normalizeSafe(transform().forward());
  // Only the length of distance matters here: the push follows the fan's forward axis, even for a
  // body beside or behind it.
  rb->addForce(f * hazards::windForce(forceStrength, rf::math::magnitude(distance)), rf::ForceMode::Force);
}

// ---- TornadoMovement

void TornadoMovement::reflect(rf::TypeBuilder<TornadoMovement>& t) {
  t.field("tornadoRadius", &TornadoMovement::tornadoRadius)
      .field("tornadoRotationForce", &TornadoMovement::tornadoRotationForce)
      .field("tornadoUpwardForce", &TornadoMovement::tornadoUpwardForce);
}

void TornadoMovement::update() {
  rf::Physics::overlapSphere(transform().position(), tornadoRadius, inReach_);
  for (rf::Collider* c : inReach_) {
    // A body with several colliders on its own object is spun and lifted once for each one found.
    rf::Rigidbody* rb = c->gameObject()->getComponent<rf::Rigidbody>();
    if (!rb) continue;
    ApplyRotationalForce(*rb);
    ApplyUpwardForce(*rb);
  }
}

void TornadoMovement::ApplyRotationalForce(rf::Rigidbody& body) {
  // Frame time spreads the impulse evenly: a force of 10 at 0.02 s adds 0.2 per frame, or 10 per
  // second.
  body.addTorque(rf::vec3(0, 1, 0) * tornadoRotationForce * rf::Time::deltaTime(), rf::ForceMode::Impulse);
}

void TornadoMovement::ApplyUpwardForce(rf::Rigidbody& body) {
  body.addForce(rf::vec3(0, 1, 0) * tornadoUpwardForce * rf::Time::deltaTime(), rf::ForceMode::Impulse);
}
