#pragma once
// LevelManager: the one controller of a level scene. On the level's first frame it
// registers with the game-state object, restores normal speed, hides the loading panel,
// reports "Start_Level_N", opens the rate-us popup when this is the remotely configured
// level and the player has not rated yet, and asks for an interstitial and the banner.
// On a win the game-state object has it play the break particles and shatter the
// breakable objects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class LevelManager : public rf::Behaviour {
 public:
  rf::Ref<LevelManager> levelManager;      // the controller the game-state object uses; unset = this
  rf::Ref<rf::GameObject> breakParticles;  // inactive until a win; its effects play on activation
  rf::Ref<rf::GameObject> tutorial;
  std::vector<rf::Ref<rf::GameObject>> chandelier;  // shattered on a win when isDestroyObjects
  bool isDestroyObjects = false;

  void start() override;
  void PlayBreakParticles();
  void BreakObjects();

  // The rate-us gate: not rated yet ("RATEUSCONTER" 0 or missing) and the remote level
  // equals the shown level number exactly.
  static bool rateUsDue(int rateUsCounter, double remoteLevel, int levelNumber);

  static void reflect(rf::TypeBuilder<LevelManager>& t);
};
