#pragma once
// The level order table as the Gameplay scene file holds it, for the benches, tools and
// tests that need it without booting the game. Entry i is the scene number - 1 played at
// stored index i; scene numbers need not follow the play order.
#include <string>
#include <vector>

namespace game {

// Empty (with an error logged) when the file cannot be read.
std::vector<int> playOrder();

// The stored index that plays scene number `scene` (1..70); -1 (logged) when none does.
int playIndexOfScene(int scene);

// Scene number of "level007" (7), or of a bare "7"; 0 when it is neither.
int sceneNumber(const std::string& name);

}  // namespace game
