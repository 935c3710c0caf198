/*
 * Both handlers switch their sound object on and neither switches it off, so repeated contacts
 * leave an active one as it is.
 */
#include "hazards/prop_sounds.h"

#include "engine/physics/collision.h"

void propSoundon::onCollisionEnter(const rf::Collision& c) {
  if (!c.gameObject || !sound) return;
  if (c.gameObject->compareTag("ragdoll") || c.gameObject->compareTag("nomoveragdoll")) sound->setActive(true);
}

void propsss::onCollisionExit(const rf::Collision& c) {
  if (c.gameObject && sound && c.gameObject->compareTag("breaker")) sound->setActive(true);
}
