#pragma once
// Constants shared by the game's behaviours.
#include <string_view>

struct utils {
  utils() = delete;
  // Level scenes are scenePrefix + the scene number with three digits: level001..level070.
  static constexpr std::string_view scenePrefix = "level";
  // The standard drag spring; drag controllers use it while their setStandardValue is set.
  static constexpr float springForce = 30;
};
