#include "ragdoll/ragdoll_controller.h"

#include "engine/core/game_object.h"

void RagdollController::awake() {
  rbs.clear();
  for (rf::Rigidbody* rb : gameObject()->getComponentsInChildren<rf::Rigidbody>()) rbs.emplace_back(rb);
  if (mainRb) mainRb->addForce({0, 0, kKickImpulse}, rf::ForceMode::Impulse);
}

void RagdollController::onEnable() {
  for (auto& rb : rbs)
    if (rb) rb->setIsKinematic(false);
}
