/*
 * Runs the course of play from a single object that outlives scene loads: it keeps the level index
 * and number in the stored preferences, loads the matching scene, handles a win and counts down to
 * the next level. A win stores the next level at once, but until the game moves on the level
 * getters still answer with the one just won. Scene loads finish later, so the update polls the
 * pending one and, when it is refused, tries the next index.
 */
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
#include "ragdoll/head_collision_break.h"
#include "services/ads_manager.h"
#include "services/servicescall.h"
#include "game/utils.h"

namespace {

int storedOr(const char* key, int fallback) {
  return rf::Prefs::hasKey(key) ? rf::Prefs::getInt(key) : fallback;
}

// The remainder keeps the sign of v, so n is added before the second one: with 50 levels, -1 gives
// 49 and 50 gives 0. The wide type keeps the sum from overflowing.
int wrapIndex(long long v) {
  const long long n = GameManager::kLevelCount;
  return static_cast<int>(((v % n) + n) % n);
}

// A stored value outside lo..hi is replaced by `fix(value)`, logged once and stored, so
// nothing downstream ever computes with it.
template <class Fix>
int storedInRange(const char* key, int fallback, int lo, int hi, Fix fix) {
  if (!rf::Prefs::hasKey(key)) return fallback;
  const int v = rf::Prefs::getInt(key);
  if (v >= lo && v <= hi) return v;
  const int fixed = fix(v);
  rf::log::warn("GameManager: stored \"{}\" was {}, outside {}..{}; now {}", key, v, lo, hi, fixed);
  rf::Prefs::setInt(key, fixed);
  return fixed;
}

void setActive(const rf::Ref<rf::GameObject>& o, bool active) {
  if (o) o->setActive(active);
}

}  // namespace

int GameManager::currentLevel() {
  // After a win the store already names the next level, so the saved index answers until
  // advanceLevel or giveBackWin clears the flag.
  if (instance && instance->winStored_) return instance->wonIndex_;
  return storedInRange("CurrentLevel", 0, 0, kLevelCount - 1, [](int v) { return wrapIndex(v); });
}
void GameManager::setCurrentLevel(int v) { rf::Prefs::setInt("CurrentLevel", wrapIndex(v)); }
int GameManager::currentLevelText() {
  if (instance && instance->winStored_) return instance->wonNumber_;
  return storedInRange("currentLevelText", 1, 1, kMaxLevelNumber,
                       [](int v) { return v < 1 ? 1 : kMaxLevelNumber; });
}
void GameManager::setCurrentLevelText(int v) { rf::Prefs::setInt("currentLevelText", v); }
// The index wraps to 0 after the last level while this number climbs on to its cap. Adding only
// below the cap also rules out overflow.
int GameManager::nextLevelNumber(int number) { return number < kMaxLevelNumber ? number + 1 : kMaxLevelNumber; }
int GameManager::levelCleared() { return storedOr("levelCleared", 0); }
void GameManager::setLevelCleared(int v) { rf::Prefs::setInt("levelCleared", v); }
int GameManager::isSoundEnabled() { return storedOr("isSoundEnabled", 1); }
void GameManager::setIsSoundEnabled(int v) { rf::Prefs::setInt("isSoundEnabled", v); }
int GameManager::isHapticEnabled() { return storedOr("isHapticEnabled", 1); }
void GameManager::setIsHapticEnabled(int v) { rf::Prefs::setInt("isHapticEnabled", v); }

void GameManager::awake() {
  // A second copy removes itself and returns before it can take over the instance or be kept
  // across loads.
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
  // Only a warning, because levelSceneName wraps by the table's real size and can still find a
  // scene.
  if (levelss.size() != static_cast<size_t>(kLevelCount))
    rf::log::warn("GameManager: the level order table 'levelss' has {} entries, not {}", levelss.size(),
                  kLevelCount);
  loadLevelScene(currentLevel());
  setLevelLabel();
  hideFingerAndSettings();
  // The device search would otherwise fall in the first win's frame.
  rf::Haptics::current().prepare();
}

void GameManager::update() {
  watchLevelLoad();
  // A negative time means no notice is showing.
  if (noticeUntil_ >= 0 && rf::Time::realtimeSinceStartup() >= noticeUntil_) {
    noticeUntil_ = -1;
    if (loadNotice) loadNotice->gameObject()->setActive(false);
  }
  if (!startTimer) return;
  if (timer > 0) {
    timer -= rf::Time::deltaTime();
  } else {
    // Refilled and stopped before the routine starts, so one win starts it once. The frame that
    // takes the timer to zero or below only subtracts; the routine starts on the next update.
    timer = kCountdownSeconds;
    startTimer = false;
    startRoutine(nextLevel());
  }
}

void GameManager::Win() {
  // Several breaks can report the same win; only the first one counts, stores progress and sends
  // events.
  if (isWin) return;
  isWin = true;
  wonBy = headCollisionBreak::breakKind();
  if (isHapticEnabled() == 1) rf::Haptics::current().vibrate();
  if (breakRagdoll) breakRagdoll->playOneShot(breakSound);
  startTimer = true;
  if (CameraShake) CameraShake->setEnabled(true);
  const std::string name = fmt::format("Complete_Level_{}", currentLevelText());
  // Stored now, so the win outlives a run that ends before the next level loads.
  wonIndex_ = currentLevel();
  wonNumber_ = currentLevelText();
  // The won index and number must be copied before this call, which overwrites the store. Winning
  // index 4 as Level 5 stores 5 and 6, while the getters go on answering 4 and 5.
  storeNextLevel();
  winStored_ = true;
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
  // Counted in real seconds, so a slowed or paused game clock does not hold back the next level.
  co_await rf::waitRealSeconds(kNextLevelRealSeconds);
  advanceLevel();
}

void GameManager::advanceLevel() {
  // After a win the store already holds the next level; a skip without one moves it here.
  if (!winStored_) storeNextLevel();
  // Cleared before the label and the load below, which would otherwise read the won level again.
  winStored_ = false;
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

void GameManager::storeNextLevel() {
  rf::Prefs::Batch batch;  // one write in the win's frame, not one per key
  // The setter wraps, so winning the last index stores 0.
  setCurrentLevel(currentLevel() + 1);
  setCurrentLevelText(nextLevelNumber(currentLevelText()));
}

// Undoes the early store of a win, so going back or reloading counts from the level just won and
// not from the one after it. Without a stored win it does nothing.
void GameManager::giveBackWin() {
  if (!winStored_) return;
  winStored_ = false;
  setCurrentLevel(wonIndex_);
  setCurrentLevelText(wonNumber_);
}

void GameManager::prevLevel() {
  giveBackWin();
  setCurrentLevel(currentLevel() - 1);
  // Reads the index just stored: from index 3, the store becomes index 2 and Level 3.
  setCurrentLevelText(currentLevel() + 1);
  loadLevelScene(currentLevel());
  isWin = false;
  setLevelLabel();
  hideFingerAndSettings();
  startTimer = false;
}

void GameManager::reloadLevel() {
  // Must come before the load, or a reload after a win would open the next level.
  giveBackWin();
  loadLevelScene(currentLevel());
  isWin = false;
  setLevelLabel();
  hideFingerAndSettings();
  startTimer = false;
  // A countdown that was partly run is refilled, so the next win gets its full length.
  timer = kCountdownSeconds;
}

void GameManager::reloadScene() {
  // The load is not kept in levelLoad_, so a refusal here does not set off the skipping of levels.
  if (rf::Scene* s = rf::Engine::current().scenes().activeScene())
    rf::Engine::current().scenes().loadScene(s->name());
}

// These two touch only the tutorial; the caller shows or hides the settings window itself.
void GameManager::settingsOn() { setTutorialActive(false); }
void GameManager::settingsOff() { setTutorialActive(true); }

std::string GameManager::levelSceneName(int index) const {
  if (levelss.empty()) return {};
  const int n = static_cast<int>(levelss.size());
  const int i = ((index % n) + n) % n;
  // Table entries count from 0 and scene names from 1, padded to three digits: an entry of 6 gives
  // the prefix followed by 007.
  return fmt::format("{}{:03d}", utils::scenePrefix, levelss[static_cast<size_t>(i)] + 1);
}

void GameManager::loadLevelScene(int index) {
  const std::string name = levelSceneName(index);
  if (name.empty()) {
    rf::log::error("GameManager: the level order table 'levelss' is empty; no level to load");
    return;
  }
  rf::log::info("GameManager: index {} plays {} as Level {}", index, name, currentLevelText());
  // Only the newest request is watched; a new one replaces the operation held here.
  levelLoad_ = rf::Engine::current().scenes().loadScene(name);
  loadingIndex_ = index;
}

// Runs each frame: the load requested last frame has taken effect or been refused.
void GameManager::watchLevelLoad() {
  if (!levelLoad_ || !levelLoad_->isDone) return;
  // Taken out of the member first, because skipBrokenLevel may store a new load there, and
  // clearing it afterwards would lose that load.
  const std::shared_ptr<rf::AsyncOperation> op = std::move(levelLoad_);
  levelLoad_.reset();
  if (!op->failed) {
    // One success ends the run of failures, so the count covers refusals in a row only.
    failedLoads_ = 0;
    skipFrom_ = -1;
  } else if (!op->error.empty()) {  // an empty error: a later request replaced it
    skipBrokenLevel(op->error);
  }
}

void GameManager::skipBrokenLevel(const std::string& error) {
  const int broken = loadingIndex_;
  // Remembers where the run of refusals began; later refusals in the same run leave it alone.
  if (skipFrom_ < 0) skipFrom_ = broken;
  if (++failedLoads_ >= kLevelCount) {
    // Every index has been tried: keep the player's place for a repaired install.
    setCurrentLevel(skipFrom_);
    rf::log::error("GameManager: no level can be loaded ({} tried, all refused); the last error: {}",
                   failedLoads_, error);
    rf::Application::quit(2);
    return;
  }
  rf::log::warn("GameManager: {} (index {}) cannot be loaded and is skipped: {}", levelSceneName(broken),
                broken, error);
  // Only the index moves on. The level number stays, so the player sees the same number on the
  // scene that takes the broken one's place.
  setCurrentLevel(broken + 1);
  if (loadNotice) {
    loadNotice->setText(kLoadNoticeText);
    loadNotice->gameObject()->setActive(true);
    noticeUntil_ = rf::Time::realtimeSinceStartup() + kLoadNoticeRealSeconds;
  }
  // This load is also checked in a later update, so a row of broken levels is passed one request
  // at a time and not by recursion.
  loadLevelScene(currentLevel());
}

void GameManager::setLevelLabel() {
  if (LevelText) LevelText->setText(fmt::format("Level {}", currentLevelText()));
}

void GameManager::hideFingerAndSettings() {
  setActive(fingerIcon, false);
  setActive(settingsWindow, false);
}

void GameManager::setTutorialActive(bool active) {
  // A level without a manager or a tutorial is left as it is.
  if (levelManager && levelManager->tutorial) levelManager->tutorial->setActive(active);
}

// Scene files and button bindings refer to these strings, so a changed name must be changed there
// too.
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
      .field("loadNotice", &GameManager::loadNotice)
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
