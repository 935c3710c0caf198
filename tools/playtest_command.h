#pragma once
// ragfling-tool playtest [LEVELS] --tries N --seed S [--jobs J]
//   the naive player (tools/naive_player.h) over the levels in play order: the tries
//   each needed (a try: one fling per figure), then a summary line. Levels are shared among worker processes; the
//   figures depend only on the seed.
namespace CLI {
class App;
}

namespace tools {

void addPlaytestCommand(CLI::App& app);
bool runPlaytestCommand(int& exitCode);

}  // namespace tools
