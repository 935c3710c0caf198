/*
 * Turns a level name into a scene number, and that into its position in a YAML order table reread
 * on each call.
 */
#include "bench/play_order.h"

#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/io/paths.h"

namespace bench {

int playIndexOfScene(int scene) {
  const std::string file = (rf::assetRoot() / "scenes/Gameplay.yaml").string();
  std::vector<int> order;
  try {
    for (const YAML::Node& o : YAML::LoadFile(file)["objects"])
      if (o["name"].as<std::string>("") == "GameManager")
        for (const YAML::Node& c : o["components"])
          if (c["GameManager"]) order = c["GameManager"]["levelss"].as<std::vector<int>>();
  } catch (const YAML::Exception& e) {
    // A missing file lands here too, as yaml-cpp throws for it.
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return -1;
  }
  // Entries count scenes from 0: scene 7 matches the entry 6, and that entry's position is
  // returned.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == scene - 1) return static_cast<int>(i);
  std::fprintf(stderr, "%s: level%03d is not in the order table 'levelss'\n", file.c_str(), scene);
  return -1;
}

int sceneNumber(const std::string& name) {
  const char* digits = name.rfind("level", 0) == 0 ? name.c_str() + 5 : name.c_str();
  char* end = nullptr;
  const long n = std::strtol(digits, &end, 10);
  // Base 10 reads "007" as 7; "level" alone has no digits and "7b" leaves a tail, so both give 0.
  return end != digits && *end == '\0' ? static_cast<int>(n) : 0;
}

}  // namespace bench
