/*
 * A strike that passes the checks makes one sphere query and pushes the limbs it finds, then a
 * routine holds canApplyForce false until the interval ends.
 */
#include "hazards/force_jelly_zo.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

void ForceJellyZo::onCollisionEnter(const rf::Collision& c) {
  if (!canApplyForce || !c.collider) return;
  // Only a striker with a body of its own: a limb's child collider without one does nothing.
  if (!c.collider->gameObject()->getComponent<rf::Rigidbody>()) return;
  ApplyForce(c);
  startRoutine(WaitForInterval());
}

void ForceJellyZo::ApplyForce(const rf::Collision&) {
  const rf::vec3 centre = transform().position();
  rf::Physics::overlapSphere(centre, searchRadius, hits_);
  for (rf::Collider* hit : hits_) {
    if (!hit->compareTag("ragdoll")) continue;
    // Unlike the striker, a limb may be hit through a child collider. A body with two tagged
    // colliders in range is pushed twice.
    rf::Rigidbody* body = hit->attachedRigidbody();
    if (!body) continue;
    const rf::vec3 dir = rf::math::normalizeSafe(hit->transform().position() - centre);
    // The mass factor cancels out in the motion: at forceMagnitude 10 a 2 kg limb gets force 20, a
    // 4 kg limb 40, and both accelerate at 10.
    body->addForce(dir * forceMagnitude * body->mass(), rf::ForceMode::Force);
  }
}

rf::Routine ForceJellyZo::WaitForInterval() {
  canApplyForce = false;
  co_await rf::waitSeconds(interval);
  canApplyForce = true;
}

void ForceJellyZo::reflect(rf::TypeBuilder<ForceJellyZo>& t) {
  t.field("forceMagnitude", &ForceJellyZo::forceMagnitude)
      .field("interval", &ForceJellyZo::interval)
      .field("canApplyForce", &ForceJellyZo::canApplyForce)
      .field("searchRadius", &ForceJellyZo::searchRadius);
}
