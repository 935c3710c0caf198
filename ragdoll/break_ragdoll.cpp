/*
 * Gathers a figure's breakable parts once, then breaks them all on a tagged entry. The member
 * headCollisionBreak hides the class of that name, hence the leading :: on the type.
 */
#include "ragdoll/break_ragdoll.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "ragdoll/head_collision_break.h"

void BreakRagdoll::reflect(rf::TypeBuilder<BreakRagdoll>& t) {
  t.field("puppet", &BreakRagdoll::puppet).field("headCollisionBreak", &BreakRagdoll::headCollisionBreak);
}

void BreakRagdoll::start() {
  // Entries set beforehand are dropped even when puppet is unset, and the volume then breaks
  // nothing.
  headCollisionBreak.clear();
  if (!puppet) return;
  for (::headCollisionBreak* h : puppet->gameObject()->getComponentsInChildren<::headCollisionBreak>())
    headCollisionBreak.emplace_back(h);
}

void BreakRagdoll::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("ragdoll")) return;
  for (auto& h : headCollisionBreak)
    if (h) h->explodeBy(*this);
}
