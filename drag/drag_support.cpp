/*
 * Null-tolerant look-ups through the game manager, plus a read of one reflected field by name.
 */
#include "drag/drag_support.h"

#include <variant>

#include "engine/core/reflect.h"
#include "game/game_manager.h"

namespace drag_support {

rf::GameObject* fingerIcon() {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->fingerIcon.get() : nullptr;
}

bool settingsShown() {
  GameManager* gm = GameManager::instance.get();
  return gm && gm->settingsWindow && gm->settingsWindow->activeInHierarchy();
}

std::optional<float> particleDistance(rf::Component& picker) {
  const rf::TypeInfo* type = rf::typeOf(picker);
  const rf::FieldInfo* field = type ? type->field("closestDistance") : nullptr;
  if (!field) return std::nullopt;
  // The number is expected as a double in the variant; a missing type, a missing field or another
  // value kind gives no distance.
  const rf::Value v = field->get(picker);
  if (auto d = std::get_if<double>(&v.v)) return static_cast<float>(*d);
  return std::nullopt;
}

}  // namespace drag_support
