#pragma once
// RectTransform: where an interface element sits inside its parent's rect.
//
// All values are in canvas units (see Canvas). The anchors are fractions of the parent
// rect (anchorMin = anchorMax: a point; apart: the element stretches with the parent).
// size = (anchor span) + sizeDelta; the pivot (fraction of the element's own rect) lands
// at the anchor point (interpolated by pivot) + anchoredPosition. The object's
// Transform localScale (x, y) scales the element and its children about its pivot;
// its position and rotation are not used.
// An object under a canvas without a RectTransform fills its parent's rect.
// Layout is computed on demand from the current values: nothing is cached between
// changes, so a value set by game code holds for raycasts and drawing at once.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_types.h"

namespace rf {

class Canvas;
class GameObject;

// Maps an element's canvas units to screen pixels: pixel = offset + scale * unit.
struct UiMapping {
  vec2 offset{0.0f};
  vec2 scale{1.0f};
  vec2 apply(vec2 p) const { return offset + scale * p; }
  vec2 inverse(vec2 px) const { return (px - offset) / scale; }
};

// An element's rect in its own canvas units and the mapping to pixels.
struct UiLayout {
  vec2 rectMin{0.0f}, rectMax{0.0f};  // canvas units
  vec2 pivotPoint{0.0f};              // canvas units
  UiMapping mapping;
  Canvas* canvas = nullptr;
  Rect screenRect() const;
};

class RectTransform : public Component {
 public:
  vec2 anchorMin{0.5f, 0.5f};
  vec2 anchorMax{0.5f, 0.5f};
  vec2 pivot{0.5f, 0.5f};
  vec2 anchoredPosition{0.0f, 0.0f};
  vec2 sizeDelta{100.0f, 100.0f};

  // The element's rect on screen in pixels; an empty rect when not under an active canvas.
  Rect screenRect() const;
  // The pivot on screen in pixels.
  vec2 position() const;
  // Moves the element so its pivot lands on this screen pixel (what the finger icon
  // does with Input::mousePosition()). Changes anchoredPosition only.
  void setPosition(vec2 screenPx);
  // Size in canvas units (anchor span + sizeDelta).
  vec2 size() const;
  // Sets sizeDelta so that size() becomes `size`.
  void setSize(vec2 size);
  bool containsScreenPoint(vec2 screenPx) const { return screenRect().contains(screenPx); }

  // Layout of this element's rect given its parent's (in the parent's canvas units).
  void layoutIn(const UiLayout& parent, UiLayout& out) const;

  static void reflect(TypeBuilder<RectTransform>& t);
};

// Layout of any object under a canvas (walks up to the nearest Canvas, which fills the
// screen). False when there is no canvas above or it is not active and enabled.
bool computeUiLayout(const GameObject& object, UiLayout& out);

}  // namespace rf
