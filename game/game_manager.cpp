#include "game/game_manager.h"

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/prefs.h"
#include "engine/platform/haptics.h"
#include "engine/platform/progression_analytics.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "drag/shake_camera_zo.h"
#include "game/level_manager.h"
#include "game/service_placeholders.h"
#include "game/utils.h"

namespace {

int storedOr(const char* key, int fallback) {
  return rf::Prefs::hasKey(key) ? rf::Prefs::getInt(key) : fallback;
}

void setActive(const rf::Ref<rf::GameObject>& o, bool active) {
  if (o) o->setActive(active);
}

}  // namespace

int GameManager::currentLevel() { return storedOr("CurrentLevel", 0); }
void GameManager::setCurrentLevel(int v) {
  rf::Prefs::setInt("CurrentLevel", ((v % kLevelCount) + kLevelCount) % kLevelCount);
}
int GameManager::currentLevelText() { return storedOr("currentLevelText", 1); }
void GameManager::setCurrentLevelText(int v) { rf::Prefs::setInt("currentLevelText", v); }
int GameManager::levelCleared() { return storedOr("levelCleared", 0); }
void GameManager::setLevelCleared(int v) { rf::Prefs::setInt("levelCleared", v); }
int GameManager::isSoundEnabled() { return storedOr("isSoundEnabled", 1); }
void GameManager::setIsSoundEnabled(int v) { rf::Prefs::setInt("isSoundEnabled", v); }
int GameManager::isHapticEnabled() { return storedOr("isHapticEnabled", 1); }
void GameManager::setIsHapticEnabled(int v) { rf::Prefs::setInt("isHapticEnabled", v); }

void GameManager::awake() {
  if (instance && instance.get() != this) {
    rf::destroy(gameObject());
    return;
  }
  instance = this;
  rf::dontDestroyOnLoad(gameObject());
  rf::Application::setTargetFrameRate(60);
}

void GameManager::start() {
  // A duplicate that is being destroyed must not load anything.
  if (instance.get() != this) return;
  if (levelss.size() != static_cast<size_t>(kLevelCount))
    rf::log::warn("GameManager: the level order table 'levelss' has {} entries, not {}", levelss.size(),
                  kLevelCount);
  loadLevelScene(currentLevel());
  setLevelLabel();
  hideFingerAndSettings();
}

void GameManager::update() {
  if (!startTimer) return;
  if (timer > 0) {
    timer -= rf::Time::deltaTime();
  } else {
    timer = kCountdownSeconds;
    startTimer = false;
    startRoutine(nextLevel());
  }
}

void GameManager::Win() {
  if (isWin) return;
  isWin = true;
  if (isHapticEnabled() == 1) rf::Haptics::current().vibrate();
  if (breakRagdoll) breakRagdoll->playOneShot(breakSound);
  startTimer = true;
  if (CameraShake) CameraShake->setEnabled(true);
  const std::string name = fmt::format("Complete_Level_{}", currentLevelText());
  if (servicescall::Instance) servicescall::Instance->Event(name);
  rf::ProgressionAnalytics::current().progressionEvent(rf::ProgressionStatus::Complete, name);
  if (levelManager) {
    levelManager->PlayBreakParticles();
    levelManager->BreakObjects();
  }
  invoke("levelcompleteshow", kCompletePanelDelay);
  setActive(retryButton, false);
  setActive(settingsButton, false);
  setActive(shopButton, false);
  setActive(shopPanel, false);
  setTutorialActive(false);
  if (LevelText) LevelText->gameObject()->setActive(false);
}

void GameManager::levelcompleteshow() { setActive(completePanel, true); }

void GameManager::CompleteLevel() {
  if (completePanel) completePanel->setActive(true);
}

rf::Routine GameManager::nextLevel() {
  if (AdsManager::Insatance) AdsManager::Insatance->ShowInt();
  co_await rf::waitRealSeconds(kNextLevelRealSeconds);
  advanceLevel();
}

void GameManager::advanceLevel() {
  setCurrentLevel(currentLevel() + 1);
  setCurrentLevelText(currentLevelText() + 1);
  isWin = false;
  setLevelLabel();
  hideFingerAndSettings();
  startTimer = false;
  setActive(completePanel, false);
  loadLevelScene(currentLevel());
  setActive(retryButton, true);
  setActive(settingsButton, true);
  setActive(shopButton, true);
  if (LevelText) LevelText->gameObject()->setActive(true);
}

void GameManager::prevLevel() {
  setCurrentLevel(currentLevel() - 1);
  setCurrentLevelText(currentLevel() + 1);
  loadLevelScene(currentLevel());
  isWin = false;
  setLevelLabel();
  hideFingerAndSettings();
  startTimer = false;
}

void GameManager::reloadLevel() {
  loadLevelScene(currentLevel());
  isWin = false;
  setLevelLabel();
  hideFingerAndSettings();
  startTimer = false;
  timer = kCountdownSeconds;
}

void GameManager::reloadScene() {
  if (rf::Scene* s = rf::Engine::current().scenes().activeScene())
    rf::Engine::current().scenes().loadScene(s->name());
}

void GameManager::settingsOn() { setTutorialActive(false); }
void GameManager::settingsOff() { setTutorialActive(true); }

std::string GameManager::levelSceneName(int index) const {
  if (levelss.empty()) return {};
  const int n = static_cast<int>(levelss.size());
  const int i = ((index % n) + n) % n;
  return fmt::format("{}{:03d}", utils::scenePrefix, levelss[static_cast<size_t>(i)] + 1);
}

void GameManager::loadLevelScene(int index) {
  const std::string name = levelSceneName(index);
  if (name.empty()) {
    rf::log::error("GameManager: the level order table 'levelss' is empty; no level to load");
    return;
  }
  rf::log::info("GameManager: index {} plays {} as Level {}", index, name, currentLevelText());
  rf::Engine::current().scenes().loadScene(name);
}

void GameManager::setLevelLabel() {
  if (LevelText) LevelText->setText(fmt::format("Level {}", currentLevelText()));
}

void GameManager::hideFingerAndSettings() {
  setActive(fingerIcon, false);
  setActive(settingsWindow, false);
}

void GameManager::setTutorialActive(bool active) {
  if (levelManager && levelManager->tutorial) levelManager->tutorial->setActive(active);
}

void GameManager::reflect(rf::TypeBuilder<GameManager>& t) {
  t.field("shopPanel", &GameManager::shopPanel)
      .field("levelss", &GameManager::levelss)
      .field("loadingPanel", &GameManager::loadingPanel)
      .field("completePanel", &GameManager::completePanel)
      .field("rateUs", &GameManager::rateUs)
      .field("breakRagdoll", &GameManager::breakRagdoll)
      .field("breakSound", &GameManager::breakSound)
      .field("levelManager", &GameManager::levelManager)
      .field("settingsWindow", &GameManager::settingsWindow)
      .field("retryButton", &GameManager::retryButton)
      .field("settingsButton", &GameManager::settingsButton)
      .field("shopButton", &GameManager::shopButton)
      .field("LevelText", &GameManager::LevelText)
      .field("fingerIcon", &GameManager::fingerIcon)
      .field("isWin", &GameManager::isWin)
      .field("startTimer", &GameManager::startTimer)
      .field("timer", &GameManager::timer)
      .method("Win", &GameManager::Win)
      .method("levelcompleteshow", &GameManager::levelcompleteshow)
      .method("CompleteLevel", &GameManager::CompleteLevel)
      .method("prevLevel", &GameManager::prevLevel)
      .method("reloadLevel", &GameManager::reloadLevel)
      .method("reloadScene", &GameManager::reloadScene)
      .method("settingsOn", &GameManager::settingsOn)
      .method("settingsOff", &GameManager::settingsOff);
}
