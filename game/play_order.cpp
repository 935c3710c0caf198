/*
 * Reads the level order straight from the Gameplay scene file and translates between scene names,
 * scene numbers and stored indices. Each lookup parses the file again, so nothing is cached.
 */
#include "game/play_order.h"

#include <yaml-cpp/yaml.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/paths.h"

namespace game {

std::vector<int> playOrder() {
  const std::string file = (rf::assetRoot() / "scenes/Gameplay.yaml").string();
  try {
    for (const YAML::Node& o : YAML::LoadFile(file)["objects"])
      if (o["name"].as<std::string>("") == "GameManager")
        for (const YAML::Node& c : o["components"])
          if (c["GameManager"]) return c["GameManager"]["levelss"].as<std::vector<int>>();
  } catch (const YAML::Exception& e) {
    // Also reached when the file is missing or 'levelss' is absent or not a list of integers.
    rf::log::error("{}: {}", file, e.what());
    return {};
  }
  rf::log::error("{}: no GameManager with an order table 'levelss'", file);
  return {};
}

int playIndexOfScene(int scene) {
  const std::vector<int> order = playOrder();
  // The first match wins if a scene is listed twice. With the table {4, 0}, scene 1 gives index 1.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == scene - 1) return static_cast<int>(i);
  rf::log::error("level{:03d} is not in the Gameplay order table 'levelss'", scene);
  return -1;
}

int sceneNumber(const std::string& name) {
  const char* digits = name.rfind("level", 0) == 0 ? name.c_str() + 5 : name.c_str();
  char* end = nullptr;
  const long n = std::strtol(digits, &end, 10);
  // The whole rest must be digits: "level007" gives 7, "level7a" and "level" give 0.
  return end != digits && *end == '\0' ? static_cast<int>(n) : 0;
}

}  // namespace game
