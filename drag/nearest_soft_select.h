#pragma once
// NearestSoftSelect: the soft-body particle the player holds, if any. The drag
// controllers reset nearestParticleIndex to -1 on every release.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class NearestSoftSelect : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> target;  // must be set for a search to run
  int nearestParticleIndex = -1;   // -1 = none
  float minDistanceSquared = 0;    // distance (not squared) to the nearest particle

  static void reflect(rf::TypeBuilder<NearestSoftSelect>& t) {
    t.field("target", &NearestSoftSelect::target)
        .field("nearestParticleIndex", &NearestSoftSelect::nearestParticleIndex)
        .field("minDistanceSquared", &NearestSoftSelect::minDistanceSquared);
  }
};
