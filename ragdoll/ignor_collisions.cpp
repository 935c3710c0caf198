/*
 * Rebuilds the collider list from PM's hierarchy, then pairs this object's own collider with each
 * entry.
 */
#include "ragdoll/ignor_collisions.h"

#include "engine/physics/physics.h"

void IgnorCollisions::start() {
  colliders.clear();
  if (!PM) return;
  for (rf::Collider* c : PM->getComponentsInChildren<rf::Collider>()) colliders.emplace_back(c);
  rf::Collider* own = gameObject()->getComponent<rf::Collider>();
  if (!own) return;
  // This object's collider is in the list too when it sits under PM, so it is skipped.
  for (auto& c : colliders)
    if (c && c.get() != own) rf::Physics::ignoreCollision(own, c.get());
}
