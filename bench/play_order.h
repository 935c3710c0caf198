#pragma once
// Benches name levels by scene (level007); the game stores a play index into the Gameplay
// scene's order table, which need not follow scene numbers.
#include <string>

namespace bench {

// The stored index that plays scene number `scene` (1..70), as the order table in the
// Gameplay scene file says; -1 (with a line on stderr) when none does.
int playIndexOfScene(int scene);

// Scene number of "level007" (7), or of a bare "7"; 0 when it is neither.
int sceneNumber(const std::string& name);

}  // namespace bench
