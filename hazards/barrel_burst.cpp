/*
 * Collects the barrel bodies once at start and pushes those that still exist on each limb strike;
 * bodies added under `barrels` later are not picked up.
 */
#include "hazards/barrel_burst.h"

#include "engine/physics/collision.h"

void ApplyForce::start() {
  barrelsRB.clear();
  if (!barrels) return;
  for (rf::Rigidbody* rb : barrels->getComponentsInChildren<rf::Rigidbody>()) barrelsRB.emplace_back(rb);
}

void ApplyForce::onCollisionEnter(const rf::Collision& c) {
  if (!c.gameObject || !c.gameObject->compareTag("ragdoll")) return;
  for (auto& rb : barrelsRB)
    if (rb) rb->addExplosionForce(applyForce, rb->transform().position(), 5.0f, 0.0f, rf::ForceMode::Force);
}
