#pragma once
// A real level as the game plays it, for the figure benchmarks: the Gameplay scene
// boots into the stored level (the level's room, walls, drag controller and the
// figure prefab with its break components), and a finger is moved through the input
// system frame by frame on the virtual clock. A FigureProbe watches the figures.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/puppet/figure_probe.h"
#include "game/headless_game.h"

namespace rf {
class Puppet;
}  // namespace rf

namespace bench {

inline constexpr int kLevelCount = 70;
inline constexpr float kFrame = 1.0f / 60.0f;
// Fastest finger: screen heights per second.
inline constexpr float kFingerSpeed = 8.0f;

class LevelPlay {
 public:
  LevelPlay();

  // Boots into level 1..70; false (with a message on stderr) when it cannot.
  bool open(int level);
  rf::Engine& engine() { return game_.engine(); }
  rf::FigureProbe& probe() { return *probe_; }
  rf::Puppet* figure(int i = 0) const;
  int figureCount() const;
  bool anyBroken() const;

  void frame() { game_.frame(); }
  void frames(float seconds);

  // The finger, in normalised screen points (origin bottom-left).
  rf::vec2 finger() const { return game_.finger(); }
  bool down() const { return down_; }
  void press(rf::vec2 p);
  void release();
  // Moves the finger toward p at `speed` screen heights per second (capped at the
  // finger speed), one frame per step; returns after arriving.
  void stroke(rf::vec2 p, float speed);
  // Screen point (normalised) of a world point through the level's camera.
  rf::vec2 toScreen(rf::vec3 world) const;

 private:
  game::HeadlessGame game_;
  rf::FigureProbe* probe_ = nullptr;
  bool down_ = false;
};

// Registers the engine's and the game's types once.
inline void registerAll() { game::registerAllTypes(); }

}  // namespace bench
