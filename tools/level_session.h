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
#include "game/headless_game.h"

namespace tools {

class LevelSession {
 public:
  static constexpr int kWidth = game::HeadlessGame::kWidth, kHeight = game::HeadlessGame::kHeight;
  static constexpr float kFrame = 1.0f / 60.0f;

  LevelSession() : game_("playtest") {}

  // Boots into play index 0..69; false with `error` set when it cannot.
  bool open(int index, std::string& error);

  bool won() const;
  // What broke the figure for the win ("saw", "ground"...).
  std::string wonBy() const;
  void frame() { game_.frame(); }
  // Figures in the level.
  int figureCount() const;
  // Every limb pivot of every figure still whole (of every figure when none is), in
  // normalised screen points (origin bottom-left).
  std::vector<rf::vec2> limbPoints() const;
  // What a finger can drag in this level, one screen point per thing, as the level's
  // drag controller pulls it: limbs (limbPoints) and spike bars for the figure's
  // controllers, one point per soft body their particle picker reads, and only the spike
  // bars for forcePointNotForce, which pulls nothing else. Scene order, so the same on
  // every run.
  std::vector<rf::vec2> grabPoints() const;

  rf::vec2 finger() const { return game_.finger(); }
  void press(rf::vec2 p) { game_.press(p); }
  void release() { game_.release(); }
  // One frame of the finger moved to p.
  void moveTo(rf::vec2 p) { game_.moveTo(p); }

 private:
  bool bootGameplay(std::string& error);

  game::HeadlessGame game_;
};

}  // namespace tools
