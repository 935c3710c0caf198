#pragma once
// AppController_Zo: conversions between a 1280 x 720 reference layout and device pixels,
// and switches for groups of objects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class AppController_Zo : public rf::Behaviour {
 public:
  static constexpr float kReferenceWidth = 1280;
  static constexpr float kReferenceHeight = 720;

  // Reference pixels -> device pixels.
  static float getMWidth(float w);
  static float getMHeight(float h);
  // Device pixels -> reference pixels; 0 while the screen has no size.
  static float getRWidth(float w);
  static float getRHeight(float h);

  // Sets every object active (v) or inactive; null entries are skipped.
  static void ButtonsOff(const std::vector<rf::GameObject*>& objects, bool v);
  // Enables or disables the collider on every object.
  static void CollidersOff(const std::vector<rf::GameObject*>& objects, bool v);

  static void reflect(rf::TypeBuilder<AppController_Zo>&) {}
};
