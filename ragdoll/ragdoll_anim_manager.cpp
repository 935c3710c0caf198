/*
 * Switches the figure's animator on and off from pointer input or from the drag controller's flag.
 */
#include "ragdoll/ragdoll_anim_manager.h"

#include "drag/force_point_zo.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

void ragdollAnimManager::reflect(rf::TypeBuilder<ragdollAnimManager>& t) {
  t.field("anim", &ragdollAnimManager::anim).field("forcePoint", &ragdollAnimManager::forcePoint);
}

void ragdollAnimManager::start() {
  // Replaces any value the scene gave the field; without an animator on this object, update does
  // nothing.
  anim = gameObject()->getComponent<rf::Animator>();
  forcePoint = rf::findObjectOfType<forcePointZo>();
}

void ragdollAnimManager::update() {
  if (!anim) return;
  if (rf::Input::getMouseButtonDown(0) && !forcePoint) anim->setEnabled(false);
  // Tested after the press, so a press and release within one frame leave the animator enabled.
  if (rf::Input::getMouseButtonUp(0) && !forcePoint) anim->setEnabled(true);
  if (forcePoint) anim->setEnabled(!forcePoint->IsPicked);
}
