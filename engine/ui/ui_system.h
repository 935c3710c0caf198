#pragma once
// UiSystem: lays out the enabled canvases, dispatches pointer clicks to buttons in the
// input phase (after the InputSystem), and draws the canvases into the overlay in the
// render phase (nothing is drawn with the null renderer). Created by the first Canvas
// that is enabled.
//
// Layout is rebuilt from the live values for every raycast and every draw, so changes
// made by game code during the frame count at once.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace rf {

class Button;
class Canvas;
class GameObject;
class Graphic;

class UiSystem : public System {
 public:
  UiSystem();
  int order() const override { return -50; }
  void beginFrame() override;
  void render() override;
  void sceneUnloading() override;

  void addCanvas(Canvas* canvas);
  void removeCanvas(Canvas* canvas);

  // Objects with a raycast target under the point, top-most first (an object once).
  void raycastAll(vec2 screenPx, std::vector<GameObject*>& out);
  bool isOverUi(vec2 screenPx);
  // The button that would take a click at this point (the first handler of the
  // top-most hit), or null.
  Button* buttonAt(vec2 screenPx);
  Button* pressedButton() const { return pressed_.get(); }

  // One drawn graphic of the current layout, in draw order.
  struct Element {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
    Rect rect;  // pixels
    vec2 pixelsPerUnit{1.0f};
    float alpha = 1.0f;  // canvas groups
    bool blocksRaycasts = true;
  };
  const std::vector<Element>& layout();

 private:
  void visit(GameObject* g, const UiLayout& parent, float alpha, bool blocks, bool isRoot);
  const Element* topHit(vec2 p);

  std::vector<Canvas*> canvases_;
  std::vector<Element> elements_;
  Ref<Button> pressed_;
  Ref<Button> hovered_;
};

// Registers Canvas, CanvasGroup, RectTransform, Image, Text, Button and EventSystem with
// reflection.
void registerUiTypes();

}  // namespace rf
