/*
 * Turns a contact with a tagged object into an enabled animator, if one is assigned.
 */
#include "hazards/trap.h"

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"

void Trap::onCollisionEnter(const rf::Collision& c) {
  if (c.gameObject && c.gameObject->compareTag("ragdoll") && trap) trap->setEnabled(true);
}
