#include "ragdoll/ragdoll_controller.h"

#include "engine/core/game_object.h"

void RagdollController::awake() {
  rbs.clear();
  for (rf::Rigidbody* rb : gameObject()->getComponentsInChildren<rf::Rigidbody>()) rbs.emplace_back(rb);
  kickPending_ = static_cast<bool>(mainRb);
  tryKick();
}

void RagdollController::onEnable() {
  for (auto& rb : rbs)
    if (rb) rb->setIsKinematic(false);
  tryKick();
}

void RagdollController::start() { tryKick(); }
void RagdollController::fixedUpdate() { tryKick(); }

// Bodies of the same load may not be in the simulation yet when we wake; a force on a
// body that is not there would be lost.
void RagdollController::tryKick() {
  if (!kickPending_) return;
  if (!mainRb) {
    kickPending_ = false;
    return;
  }
  if (!mainRb->handle()) return;
  mainRb->addForce({0, 0, kKickImpulse}, rf::ForceMode::Impulse);
  kickPending_ = false;
}
