/*
 * Computes interface layout by recursing from an object up to its nearest canvas, then applying
 * each RectTransform on the way back down. Rects stay in canvas units, and a mapping carried
 * beside them turns units into pixels and gathers the local scales. The screen queries and the
 * setters all go through this walk, so each call costs the depth of the hierarchy.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace rf {

// A negative local scale swaps the mapped corners, hence the min and max.
Rect UiLayout::screenRect() const {
  const vec2 a = mapping.apply(rectMin), b = mapping.apply(rectMax);
  return Rect::fromMinMax(glm::min(a, b), glm::max(a, b));
}

// For example, with a parent 800 wide, anchors 0 and 1, pivot 0.5, no offset and sizeDelta -20,
// the size is 780, the pivot point 400 and the rect runs from 10 to 790.
void RectTransform::layoutIn(const UiLayout& parent, UiLayout& out) const {
  const vec2 span = parent.rectMax - parent.rectMin;
  const vec2 aMin = parent.rectMin + anchorMin * span;
  const vec2 aMax = parent.rectMin + anchorMax * span;
  const vec2 sz = (aMax - aMin) + sizeDelta;
  const vec2 pivotPt = aMin + (aMax - aMin) * pivot + anchoredPosition;
  out.rectMin = pivotPt - sz * pivot;
  out.rectMax = out.rectMin + sz;
  out.pivotPoint = pivotPt;
  out.canvas = parent.canvas;

  // Scale about the pivot: M = Mparent ∘ (p → pivot + (p - pivot) * s).
  const vec3 ls = transform().localScale();
  const vec2 s(ls.x, ls.y);
  out.mapping.scale = parent.mapping.scale * s;
  // Keeps the pivot on the same pixel whatever the scale. With parent scale 2, offset 0, pivot 100
  // and s = 0.5, the offset is 100 and the scale 1, so the pivot still maps to 200.
  out.mapping.offset = parent.mapping.offset + parent.mapping.scale * pivotPt * (vec2(1.0f) - s);
}

// The nearest canvas ends the walk even if it is disabled, in which case the result is false and
// out is untouched.
bool computeUiLayout(const GameObject& object, UiLayout& out) {
  if (const Canvas* canvas = object.getComponent<Canvas>()) {
    if (!canvas->isActiveAndEnabled()) return false;
    const float k = canvas->scaleFactor();
    out.canvas = const_cast<Canvas*>(canvas);
    out.mapping = UiMapping{vec2(0.0f), vec2(k)};
    out.rectMin = vec2(0.0f);
    // Dividing by the scale factor gives units: 1920 pixels at factor 2 are 960 units wide.
    out.rectMax = vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / k;
    out.pivotPoint = out.rectMax * 0.5f;
    return true;
  }
  const Transform* parentT = object.transform().parent();
  if (!parentT) return false;
  UiLayout parent;
  if (!computeUiLayout(*parentT->gameObject(), parent)) return false;
  if (const RectTransform* rt = object.getComponent<RectTransform>())
    rt->layoutIn(parent, out);
  else
    out = parent;
  return true;
}

Rect RectTransform::screenRect() const {
  UiLayout l;
  if (!gameObject() || !computeUiLayout(*gameObject(), l)) return {};
  return l.screenRect();
}

vec2 RectTransform::position() const {
  UiLayout l;
  if (!gameObject() || !computeUiLayout(*gameObject(), l)) return vec2(0.0f);
  return l.mapping.apply(l.pivotPoint);
}

void RectTransform::setPosition(vec2 screenPx) {
  const Transform* parentT = transform().parent();
  UiLayout parent;
  if (!parentT || !computeUiLayout(*parentT->gameObject(), parent)) return;
  // The pivot is a fixed point of this element's own scaling, so only the parent's
  // mapping stands between it and the screen.
  const vec2 pivotPt = parent.mapping.inverse(screenPx);
  const vec2 span = parent.rectMax - parent.rectMin;
  const vec2 aMin = parent.rectMin + anchorMin * span;
  const vec2 aMax = parent.rectMin + anchorMax * span;
  // Solves the pivot equation of layoutIn for anchoredPosition, so the two must change together.
  anchoredPosition = pivotPt - (aMin + (aMax - aMin) * pivot);
}

vec2 RectTransform::size() const {
  const Transform* parentT = transform().parent();
  UiLayout parent;
  if (!parentT || !computeUiLayout(*parentT->gameObject(), parent)) return sizeDelta;
  return (anchorMax - anchorMin) * (parent.rectMax - parent.rectMin) + sizeDelta;
}

// The anchor span cancels out: span 300 and sizeDelta -20 make 280, so asking for 200 adds -80 and
// leaves sizeDelta at -100.
void RectTransform::setSize(vec2 sz) { sizeDelta += sz - size(); }

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace rf
