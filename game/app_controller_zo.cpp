/*
 * Scales lengths between the reference layout and the current screen, each axis on its own, and
 * switches groups of objects or their colliders.
 */
#include "game/app_controller_zo.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"

float AppController_Zo::getMWidth(float w) {
  // On a screen 1920 wide, 640 becomes 640 / 1280 * 1920 = 960.
  return w * 100 / kReferenceWidth / 100 * static_cast<float>(rf::Screen::width());
}
float AppController_Zo::getMHeight(float h) {
  return h * 100 / kReferenceHeight / 100 * static_cast<float>(rf::Screen::height());
}

float AppController_Zo::getRWidth(float w) {
  const int sw = rf::Screen::width();
  // The inverse: 960 on that screen gives 640 again.
  return sw > 0 ? w * 100 / static_cast<float>(sw) / 100 * kReferenceWidth : 0.0f;
}

float AppController_Zo::getRHeight(float h) {
  const int sh = rf::Screen::height();
  return sh > 0 ? h * 100 / static_cast<float>(sh) / 100 * kReferenceHeight : 0.0f;
}

void AppController_Zo::ButtonsOff(const std::vector<rf::GameObject*>& objects, bool v) {
  for (rf::GameObject* o : objects)
    if (o) o->setActive(v);
}

// The engine has one physics world, so the interface's colliders are ordinary ones.
void AppController_Zo::CollidersOff(const std::vector<rf::GameObject*>& objects, bool v) {
  // Objects without a collider are passed over, and the objects themselves stay active.
  for (rf::GameObject* o : objects)
    if (o)
      if (auto* c = o->getComponent<rf::Collider>()) c->setEnabled(v);
}
