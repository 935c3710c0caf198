/*
 * Movement and fence contacts meet in the move flag, which setWalking changes together with the
 * animator, sound and herd. A fence entering pauses them all; its leaving resumes them and ends
 * fence handling.
 */
#include "hazards/mover_elephant.h"

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"

void movementelephant::update() {
  if (move) transform().translate(rf::vec3(0, 0, static_cast<float>(speed) * rf::Time::deltaTime()));
}

void movementelephant::onTriggerEnter(rf::Collider& other) {
  if (other.compareTag("fence")) setWalking(false);
}

void movementelephant::onTriggerExit(rf::Collider& other) {
  if (!other.compareTag("fence")) return;
  setWalking(true);
  rf::destroy(gameObject()->getComponent<rf::BoxCollider>());
}

void movementelephant::setWalking(bool walking) {
  move = walking;
  // Disabling the animator holds the current pose, and enabling it carries on.
  if (auto* anim = gameObject()->getComponent<rf::Animator>()) anim->setEnabled(walking);
  if (sound) sound->setActive(walking);
  if (elephants) elephants->setActive(walking);
}
