#pragma once
// Canvas: the root of a screen-space interface, drawn over the 3D scene.
//
// Its rect is the whole screen, in canvas units: screen pixels divided by scaleFactor().
// With scaleWithScreenSize, one canvas unit is one pixel of referenceResolution, blended
// between fitting the width (matchWidthOrHeight 0) and the height (1) in log space, so a
// layout made for 1080 × 1920 keeps its proportions on any portrait screen. Otherwise
// the scale is constantScale.
// Canvases draw by ascending sortingOrder (ties: the order they were enabled); elements
// inside by hierarchy order, children over parents, later siblings over earlier ones.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class Canvas : public Component {
 public:
  bool scaleWithScreenSize = true;
  vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  float constantScale = 1.0f;
  int sortingOrder = 0;

  // Screen pixels per canvas unit for the current screen size (Screen::width/height).
  float scaleFactor() const;
  static float scaleFactorFor(vec2 screenPx, vec2 reference, float match);

  void onEnable() override;
  void onDisable() override;
  static void reflect(TypeBuilder<Canvas>& t);
};

// Fades and locks a subtree: its alpha multiplies every graphic below; with interactable
// false no button below clicks; with blocksRaycasts false nothing below is hit.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  static void reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace rf
