#pragma once
// Button: calls its bindings when clicked.
//
// A click is the primary pointer going down and coming up over this button, with the
// button the first handler of the top-most raycast hit both times (a hit on a child,
// a label say, counts for the button above it), and the button interactable (its own
// flag and every CanvasGroup above). Clicks are dispatched by the UiSystem in the
// frame's input phase.
//
// Bindings come from the scene as three parallel lists (reflection has no records):
//   Button: { onClickTargets: [{ ref: GameManager }], onClickMethods: [reloadLevel] }
// Each binding calls the method registered under that name on the first component of
// the target object that has it; onClickArguments (optional, strings) gives a one-
// argument method its value, converted to the argument's kind. Then code listeners
// (addListener) run, in the order they were added.
//
// The target graphic (default: the UiImage on this object) is tinted by the state:
// normal, highlighted (pointer over it), pressed (held on it), disabled.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class GameObject;
class UiImage;

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<Ref<GameObject>> onClickTargets;
  std::vector<std::string> onClickMethods;
  std::vector<std::string> onClickArguments;
  Ref<UiImage> targetGraphic;  // null: the UiImage on this object

  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Runs the bindings and listeners as a click would (ignores interactable).
  void click();
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  // Adds a binding by code, as a scene would.
  void addBinding(GameObject* target, std::string method, std::string argument = {});

  // Own flag and every CanvasGroup above.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  bool isHighlighted() const { return highlighted_; }
  // Tint for the current state.
  Color stateColor() const;
  UiImage* graphic() const;

  void awake() override;
  // Each binding names a method of a component on its target, with a fitting argument.
  void checkBuilt(std::vector<std::pair<std::string, std::string>>& problems) const override;
  static void reflect(TypeBuilder<Button>& t);

  // Set by the UiSystem each frame.
  void setPointerState(bool highlighted, bool pressed) {
    highlighted_ = highlighted;
    pressed_ = pressed;
  }

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
  bool highlighted_ = false;
};

}  // namespace rf
