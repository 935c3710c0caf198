#pragma once
// The game in process and headless, for the benchmarks and the designer's tools: the
// engine's and the game's types, a null renderer on a 540 x 960 portrait screen, the
// engine's systems with input fed by hand, and a data folder of its own that is removed
// again. A finger is moved through the input system, one frame per move.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace rf {
class Renderer;
}

namespace game {

class HeadlessGame {
 public:
  static constexpr int kWidth = 540, kHeight = 960;

  // `name` tags the data folder in the temp directory (several may live at once).
  explicit HeadlessGame(const std::string& name);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  rf::Engine& engine() { return *engine_; }
  void frame() { engine_->frame(); }

  // The finger, in normalised screen points (origin bottom-left). Each call runs a frame.
  rf::vec2 finger() const { return finger_; }
  void press(rf::vec2 p);
  void moveTo(rf::vec2 p);
  void release();

 private:
  std::filesystem::path data_;
  std::unique_ptr<rf::Renderer> renderer_;
  std::unique_ptr<rf::Engine> engine_;
  rf::vec2 finger_{0.5f};
};

// Registers the engine's and the game's types once.
void registerAllTypes();

}  // namespace game
