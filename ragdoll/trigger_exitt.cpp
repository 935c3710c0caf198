/*
 * Hands exits of colliders tagged "ragdoll" to the base volume, which decides whether to tint.
 */
#include "ragdoll/trigger_exitt.h"

#include "engine/physics/collider.h"
#include "ragdoll/head_collision_break.h"

void triggerExitt::reflect(rf::TypeBuilder<triggerExitt>& t) { reflectCommon(t); }

void triggerExitt::onTriggerExit(rf::Collider& other) {
  if (other.compareTag("ragdoll")) figureCrossed();
}
