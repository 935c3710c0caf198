#pragma once
// RagdollComponents: the scene's list of a figure's skeleton nodes, in the same order
// as the puppet's muscle array (pelvis first ... head last on the humanoid rig).
// PopulateRigManager reads it when wiring a puppet's muscle targets.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "game/singleton.h"

class RagdollComponents : public Singleton<RagdollComponents> {
 public:
  std::vector<rf::Ref<rf::GameObject>> rdTransforms;

  static void reflect(rf::TypeBuilder<RagdollComponents>& t) {
    t.field("rdTransforms", &RagdollComponents::rdTransforms);
  }
};
