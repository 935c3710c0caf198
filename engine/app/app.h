#pragma once
// The runner: parses the command line, opens the stored settings, builds the engine
// (window or headless), loads the first scene and runs the frame loop until asked to
// stop (its own stop conditions, the window closed, SIGTERM or SIGINT). Scene loads are
// logged as "scene loaded: NAME". A level scene that fails to load is left to the game
// to skip (autoplay reports it as not loaded); any other scene that fails to load ends
// the run with exit code 2 and the loader's file:line message.
#include <functional>
#include <string>

#include "engine/app/options.h"
#include "engine/app/state_probe.h"

namespace rf {

class Engine;

struct AppHooks {
  // Registers types, systems and the scene list. Return false (with error set) to stop.
  std::function<bool(Engine&, const RunOptions&, std::string& error)> setup;
  // Autoplay: which scenes are levels, whether the current level is won, and how to move
  // on from a level that was not won in time.
  std::function<bool(const std::string& scene)> isLevelScene;
  std::function<bool()> levelWon;
  std::function<void()> skipLevel;
  // What broke the figure of the level just won ("saw", "ground"); "" when unknown.
  std::function<std::string()> wonBy;
  // --state-hash: adds the game's own state (its win state) to the simulated state's hash.
  GameStateHash hashGameState;
};

int runApp(int argc, char** argv, const AppHooks& hooks);

}  // namespace rf
