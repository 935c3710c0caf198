/*
 * Finds which muscle of which puppet a body is and keeps the answer. Start and both getters share
 * one lookup that fills just the fields still unset, so values given by the scene win.
 */
#include "engine/puppet/muscle_relay.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"

namespace rf {

void MuscleRelay::reflect(TypeBuilder<MuscleRelay>& t) {
  t.field("puppet", &MuscleRelay::puppet).field("muscleIndex", &MuscleRelay::muscleIndex);
}

void MuscleRelay::start() { resolve(); }

void MuscleRelay::resolve() {
  if (!puppet) puppet = gameObject()->getComponentInParent<Puppet>(true);
  // A miss leaves -1, so the next index() searches again.
  if (muscleIndex < 0 && puppet) muscleIndex = puppet->muscleIndex(gameObject()->getComponent<Rigidbody>());
}

Puppet* MuscleRelay::getPuppet() {
  if (!puppet) resolve();
  return puppet.get();
}

int MuscleRelay::index() {
  if (muscleIndex < 0) resolve();
  return muscleIndex;
}

}  // namespace rf
