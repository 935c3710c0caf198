/*
 * Copies skeleton nodes into a puppet's target list by index. Both checks come before the first
 * write, so a refused call leaves the puppet exactly as it was.
 */
#include "ragdoll/populate_rig_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

void PopulateRigManager::reflect(rf::TypeBuilder<PopulateRigManager>& t) {
  t.field("puppet", &PopulateRigManager::puppet)
      .field("ragdoll", &PopulateRigManager::ragdoll)
      .method("PopulateRig", &PopulateRigManager::PopulateRig);
}

void PopulateRigManager::PopulateRig() {
  if (!puppet || !ragdoll) {
    rf::log::warn("PopulateRig on '{}': puppet or ragdoll is not set", gameObject()->name());
    return;
  }
  rf::Puppet& p = *puppet;
  const auto& nodes = ragdoll->rdTransforms;
  const bool built = p.muscleCount() > 0;
  // A built puppet is measured by its live muscles, an unbuilt one by its bodies. With 15 muscles,
  // 14 nodes are refused, while 20 are accepted and the last 5 go unused.
  const size_t count = built ? static_cast<size_t>(p.muscleCount()) : p.bodies.size();
  if (nodes.size() < count) {
    // Wiring only part of the rig would leave muscles chasing the wrong bones.
    rf::log::warn("PopulateRig on '{}': {} skeleton nodes for {} muscles; nothing changed",
                  gameObject()->name(), nodes.size(), count);
    return;
  }
  // Also shortens a longer list, so no stale targets remain past the last muscle.
  p.targets.resize(count);
  for (size_t i = 0; i < count; ++i) {
    p.targets[i] = nodes[i];
    if (built) p.setMuscleTarget(static_cast<int>(i), nodes[i].get());
  }
}
