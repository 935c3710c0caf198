#pragma once
// State hashes for determinism checks (--state-hash).
//
// hashSimulatedState: one StateHasher pass over what the simulation decides, in a fixed
// order: the loaded scenes (active first, persistent last), each scene's objects in
// creation order, and for every object with a body in the physics world its name, its
// active flag, the body's pose, linear and angular velocity, kinematic and sleeping
// flags, and whether each of its joints still exists; then the object count, and last
// what the game adds (its win state). Nothing here depends on addresses, slots or the
// physics server's own ordering, so equal runs give equal hashes.
//
// StateProbe: the system behind the flag. When a level scene ends (unloads, or the run
// ends while it plays) it prints "level007 state 5f1c9a0e2b7d4c13"; finish() prints
// "state HEX", a hash over the run's level hashes in order and the state at the run's
// end. With the log at trace level it also logs "level007 frame 42 state HEX" after
// every frame of a level, to find the first frame where two runs part.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/state_hasher.h"
#include "engine/core/system.h"

namespace rf {

class Engine;

using GameStateHash = std::function<void(StateHasher&)>;

uint64_t hashSimulatedState(Engine& engine, const GameStateHash& game = {});

class StateProbe : public System {
 public:
  struct Hooks {
    std::function<bool(const std::string& scene)> isLevelScene;  // unset: every scene
    GameStateHash hashGameState;
    std::function<void(const std::string& line)> print;
  };
  explicit StateProbe(Hooks hooks);

  int order() const override { return 1000; }  // after every other system's endFrame
  void sceneUnloading() override;
  void sceneLoaded() override;
  void endFrame() override;

  // The level that just loaded is not part of the run (autoplay stops at its load).
  void skipLevel() { level_.clear(); }
  // The run is over: the level being played ends here, then the run's line.
  void finish();

 private:
  void endLevel();

  Hooks hooks_;
  StateHasher run_;
  std::string level_;  // the level scene being played; empty between levels
  long frame_ = 0;     // frames since it loaded
  bool finished_ = false;
};

}  // namespace rf
