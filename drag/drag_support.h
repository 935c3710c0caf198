#pragma once
// Small look-ups the drag controllers share: the game's finger icon and settings window,
// and the soft-body picker's distance.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace drag_support {

rf::GameObject* fingerIcon();  // the game's finger icon, or nullptr
bool settingsShown();          // the settings window is open over the level
inline void setActive(rf::GameObject* g, bool a) {
  if (g) g->setActive(a);
}
// The particle picker is the soft-body facility's; only its registered field is read.
std::optional<float> particleDistance(rf::Component& picker);

}  // namespace drag_support
