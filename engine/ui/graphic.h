#pragma once
// Graphic: the base of drawn interface elements (Image, Text).
//
// A graphic is drawn and hit by the pointer raycast only while it is active and
// enabled under an active canvas. raycastTarget decides whether it blocks the pointer
// (EventSystem::isPointerOverGameObject); its colour's alpha does not.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace rf {

// What the UiSystem hands a graphic to draw itself.
struct UiDrawArgs {
  Rect rect;                 // pixels, origin bottom-left
  vec2 pixelsPerUnit{1.0f};  // screen pixels per canvas unit (canvas scale × local scales)
  Color tint{1, 1, 1, 1};    // button state colour; multiplies the graphic's colour
  float alpha = 1.0f;        // canvas groups above, multiplied
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  float alpha() const { return color.w; }
  void setAlpha(float a) { color.w = a; }

  // Queues overlay quads (render phase only).
  virtual void draw(const UiDrawArgs& args) = 0;
};

}  // namespace rf
