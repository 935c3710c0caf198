#pragma once
// One level as the game plays it, in process and headless: the Gameplay scene boots
// into the stored index (the level's room, walls, drag controller and figure prefab
// with its break components), and a finger is moved through the input system frame
// by frame on the virtual clock. A fresh session per try keeps tries independent.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace rf {
class Renderer;
}

namespace tools {

class LevelSession {
 public:
  static constexpr int kWidth = 540, kHeight = 960;
  static constexpr float kFrame = 1.0f / 60.0f;

  LevelSession();
  ~LevelSession();
  LevelSession(const LevelSession&) = delete;
  LevelSession& operator=(const LevelSession&) = delete;

  // Boots into play index 0..69; false with `error` set when it cannot.
  bool open(int index, std::string& error);
  // The Gameplay scene's order table (entry i: scene number - 1 played at index i).
  bool playOrder(std::vector<int>& order, std::string& error);

  bool won() const;
  void frame() { engine_->frame(); }
  // Every limb pivot of every figure, in normalised screen points (origin bottom-left).
  std::vector<rf::vec2> limbPoints() const;

  rf::vec2 finger() const { return finger_; }
  void press(rf::vec2 p);
  void release();
  // One frame of the finger moved to p.
  void moveTo(rf::vec2 p);

 private:
  bool bootGameplay(std::string& error);

  std::filesystem::path data_;
  std::unique_ptr<rf::Renderer> renderer_;
  std::unique_ptr<rf::Engine> engine_;
  rf::vec2 finger_{0.5f};
};

// Registers the engine's and the game's types once.
void registerAllTypes();

}  // namespace tools
