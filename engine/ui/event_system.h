#pragma once
// EventSystem: the pointer raycast against the interface.
//
// Hits are the active, enabled graphics with raycastTarget under an active canvas whose
// screen rect holds the point and whose CanvasGroups all block raycasts — whatever their
// alpha. The component marks a scene's event system object and has no state; the static
// queries work on the current engine's canvases without one.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace rf {

class GameObject;

class EventSystem : public Component {
 public:
  // Whether the primary pointer (Input::mousePosition()) is over any raycast target.
  static bool isPointerOverGameObject();
  static bool isPointerOverGameObject(vec2 screenPx);

  // Objects hit at a screen point (pixels, origin bottom-left), top-most first.
  static std::vector<GameObject*> raycastAll(vec2 screenPx);
  static void raycastAll(vec2 screenPx, std::vector<GameObject*>& out);
};

}  // namespace rf
