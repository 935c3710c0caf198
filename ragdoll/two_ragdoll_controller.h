#pragma once
// twoRagdollController: the win watcher of a two-figure level. Each frame, once both
// figures' records are marked broken, it calls GameManager::Win a single time.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "ragdoll/ragdoll_ref.h"

class twoRagdollController : public rf::Behaviour {
 public:
  rf::Ref<RagdollRef> ragdollref1;
  rf::Ref<RagdollRef> ragdollref2;
  bool callOnlyOne = false;

  void update() override;

  static void reflect(rf::TypeBuilder<twoRagdollController>& t) {
    t.field("ragdollref1", &twoRagdollController::ragdollref1)
        .field("ragdollref2", &twoRagdollController::ragdollref2)
        .field("callOnlyOne", &twoRagdollController::callOnlyOne);
  }
};
