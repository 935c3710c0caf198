/*
 * Works out how many screen pixels one canvas unit takes, and keeps the canvas listed with the
 * UiSystem while it is enabled. scaleFactor chooses between the constant and the screen-driven
 * scale; scaleFactorFor does the arithmetic from its arguments alone.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/ui/ui_system.h"

namespace rf {

float Canvas::scaleFactorFor(vec2 screen, vec2 reference, float match) {
  // Sizes of zero or less have no usable ratio or logarithm, so the scale falls back to 1.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float m = math::clamp01(match);
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  // Blending logarithms makes opposite changes cancel: a screen twice as wide and half as tall as
  // the reference gives 1 and -1, which at match 0.5 make a scale of 1.
  return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const {
  if (!scaleWithScreenSize) return constantScale > 0 ? constantScale : 1.0f;
  return scaleFactorFor(vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
                        referenceResolution, matchWidthOrHeight);
}

void Canvas::onEnable() {
  if (Engine* e = Engine::currentOrNull()) e->system<UiSystem>().addCanvas(this);
}

void Canvas::onDisable() {
  // Without an engine or a UiSystem there is no list to leave.
  if (Engine* e = Engine::currentOrNull())
    if (UiSystem* ui = e->findSystem<UiSystem>()) ui->removeCanvas(this);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
  t.field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("constantScale", &Canvas::constantScale)
      .field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasGroup::reflect(TypeBuilder<CanvasGroup>& t) {
  t.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace rf
