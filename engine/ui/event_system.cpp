/*
 * Answers what interface lies under a screen point by asking the UiSystem; with no engine or no
 * UiSystem the answer is false or an empty list.
 */
#include "engine/ui/event_system.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace rf {
namespace {
UiSystem* ui() {
  Engine* e = Engine::currentOrNull();
  return e ? e->findSystem<UiSystem>() : nullptr;
}
}  // namespace

bool EventSystem::isPointerOverGameObject() { return isPointerOverGameObject(Input::mousePosition()); }

bool EventSystem::isPointerOverGameObject(vec2 screenPx) {
  UiSystem* s = ui();
  return s && s->isOverUi(screenPx);
}

std::vector<GameObject*> EventSystem::raycastAll(vec2 screenPx) {
  std::vector<GameObject*> out;
  raycastAll(screenPx, out);
  return out;
}

void EventSystem::raycastAll(vec2 screenPx, std::vector<GameObject*>& out) {
  // Cleared before the lookup, so a reused vector does not keep old hits when there is no
  // UiSystem.
  out.clear();
  if (UiSystem* s = ui()) s->raycastAll(screenPx, out);
}

}  // namespace rf
