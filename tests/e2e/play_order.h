#pragma once
// The level order table of the Gameplay scene as the tests see it: entry i is the scene
// number - 1 played at stored index i. Tests that mean a scene look up its index here, so
// a new play order never sends them to another level.
#include <yaml-cpp/yaml.h>

#include <string>
#include <vector>

#include "engine/io/paths.h"

namespace e2e {

inline std::vector<int> playOrder() {
  const YAML::Node scene = YAML::LoadFile((rf::assetRoot() / "scenes/Gameplay.yaml").string());
  for (const YAML::Node& o : scene["objects"])
    if (o["name"].as<std::string>("") == "GameManager")
      for (const YAML::Node& c : o["components"])
        if (c["GameManager"]) return c["GameManager"]["levelss"].as<std::vector<int>>();
  return {};
}

// The stored index that plays scene number `scene` (1..70), -1 when none does.
inline int playIndex(int scene) {
  const std::vector<int> order = playOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == scene - 1) return int(i);
  return -1;
}

// "level007" for scene 7.
inline std::string sceneFileName(int scene) {
  char name[16];
  std::snprintf(name, sizeof name, "level%03d", scene);
  return name;
}

}  // namespace e2e
