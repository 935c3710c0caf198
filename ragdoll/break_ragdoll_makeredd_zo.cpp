/*
 * Filters trigger entries by two tags and passes matches to figureCrossed, inherited from the
 * base, with no armed test here.
 */
#include "ragdoll/break_ragdoll_makeredd_zo.h"

#include "engine/physics/collider.h"
#include "ragdoll/head_collision_break.h"

void BreakRagdollmakereddZo::reflect(rf::TypeBuilder<BreakRagdollmakereddZo>& t) { reflectCommon(t); }

void BreakRagdollmakereddZo::onTriggerEnter(rf::Collider& other) {
  if (other.compareTag("ragdoll") || other.compareTag("fireRagdoll")) figureCrossed();
}
