#pragma once
// The level order table of the Gameplay scene as the tests see it: entry i is the scene
// number - 1 played at stored index i. Tests that mean a scene look up its index here, so
// a new play order never sends them to another level.
#include <cstdio>
#include <string>

#include "game/play_order.h"

namespace e2e {

using game::playOrder;

// The stored index that plays scene number `scene` (1..70), -1 when none does.
inline int playIndex(int scene) { return game::playIndexOfScene(scene); }

// "level007" for scene 7.
inline std::string sceneFileName(int scene) {
  char name[16];
  std::snprintf(name, sizeof name, "level%03d", scene);
  return name;
}

}  // namespace e2e
