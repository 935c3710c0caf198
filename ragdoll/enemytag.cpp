/*
 * A hit tagged "breaker" activates objectee; nothing here deactivates it again.
 */
#include "ragdoll/enemytag.h"

#include "engine/physics/collision.h"

void enemytag::onCollisionEnter(const rf::Collision& c) {
  if (c.gameObject && c.gameObject->compareTag("breaker") && objectee) objectee->setActive(true);
}
