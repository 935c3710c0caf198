/*
 * Runs the opening of a level and, on a win, its break effects. start links this controller to the
 * game-state object, reports the level and decides on the popup and ads; PlayBreakParticles and
 * BreakObjects wait to be called later. Each outside object is checked before use, so a level also
 * runs without them.
 */
#include "game/level_manager.h"

#include <fmt/format.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/prefs.h"
#include "engine/platform/progression_analytics.h"
#include "engine/render/mesh_exploder.h"
#include "game/game_manager.h"
#include "services/ads_manager.h"
#include "services/servicescall.h"

// The level is compared as a double, so a remote value of 5 matches level 5 but 5.5 matches no
// level.
bool LevelManager::rateUsDue(int rateUsCounter, double remoteLevel, int levelNumber) {
  return rateUsCounter == 0 && remoteLevel == static_cast<double>(levelNumber);
}

void LevelManager::start() {
  // Must precede the hand-over below, which would otherwise pass on an unset reference.
  if (!levelManager) levelManager = this;
  // A level opened on its own (a test, the designer's preview) has no game-state
  // object; everything that needs one is skipped.
  GameManager* gm = GameManager::instance.get();
  if (gm) gm->levelManager = levelManager;
  rf::Time::setTimeScale(1);
  if (gm && gm->loadingPanel) gm->loadingPanel->setActive(false);

  // A static read of the stored settings, so it works without a game-state object.
  const int number = GameManager::currentLevelText();
  const std::string name = fmt::format("Start_Level_{}", number);
  if (servicescall::Instance) servicescall::Instance->Event(name);
  rf::ProgressionAnalytics::current().progressionEvent(rf::ProgressionStatus::Start, name);

  if (rateUsDue(rf::Prefs::getInt("RATEUSCONTER", 0), servicescall::rateUs_Value, number)) {
    if (gm && gm->rateUs) gm->rateUs->setActive(true);
    if (tutorial) tutorial->setActive(false);
  }

  if (AdsManager::Insatance) {
    AdsManager::Insatance->LoadInterstitial();
    AdsManager::Insatance->ShowBanner();
  }
}

void LevelManager::PlayBreakParticles() {
  // levelManager is filled in by start at the latest; before that an unset one makes this a no-op.
  if (breakParticles && levelManager) breakParticles->setActive(true);
}

void LevelManager::BreakObjects() {
  if (!isDestroyObjects) return;
  for (const auto& o : chandelier) {
    if (!o) continue;
    auto* exploder = o->getComponent<rf::MeshExploder>();
    // An object without an exploder stays in the scene whole, as destroy is reached only after
    // explode.
    if (!exploder) continue;
    // The pieces belong to the render system and fly on after the object is gone.
    exploder->explode();
    rf::destroy(o.get());
  }
}

void LevelManager::reflect(rf::TypeBuilder<LevelManager>& t) {
  t.field("levelManager", &LevelManager::levelManager)
      .field("breakParticles", &LevelManager::breakParticles)
      .field("tutorial", &LevelManager::tutorial)
      .field("chandelier", &LevelManager::chandelier)
      .field("isDestroyObjects", &LevelManager::isDestroyObjects)
      .method("PlayBreakParticles", &LevelManager::PlayBreakParticles)
      .method("BreakObjects", &LevelManager::BreakObjects);
}
