#pragma once
// GameManager: the game-state object. Lives for the whole run (created with the Gameplay
// scene, survives every load), owns the stored level index and level number, the level
// order table, the interface that stays on screen across levels, and the win sequence:
//
//   Win -> vibration, break sound, camera shake, "Complete_Level_N" events, break
//          particles and shattering, completion panel 2 s later (scaled time), and a
//          3 s countdown -> nextLevel: interstitial, 2 s of real time, next level scene
//          (index + 1 mod 70 and number + 1, stored already at the win).
//
// Stored settings it owns: "CurrentLevel" (index 0..69, default 0), "currentLevelText"
// (the number shown, from 1, never wrapped), "levelCleared", "isSoundEnabled",
// "isHapticEnabled" (1 on, 0 off, default 1). A stored index or number out of range
// (a hand-edited or damaged store) is brought into range when read, logged and stored.
//
// A win is stored at once: the store holds the next index and number from the moment of
// the win, so a run that ends before the next level loads (window closed, killed)
// resumes there. Until that load the getters still answer for the level being played;
// reloadLevel and prevLevel in that window give the win back, as they cancel its move.
//
// A level scene that cannot be loaded is logged, named in a short notice on screen
// (`loadNotice`) and skipped: the index moves on to the next level that loads (the
// number shown stays, since the player never saw the broken one), so the store never
// keeps pointing at it. When no level of the table loads the run ends with exit code 2.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace rf {
struct AsyncOperation;
class AudioSource;
class Camera;
class Text;
}  // namespace rf
class LevelManager;
class ShakeCameraZo;

class GameManager : public rf::Behaviour {
 public:
  static constexpr int kLevelCount = 70;
  static constexpr float kCountdownSeconds = 3;
  static constexpr float kCompletePanelDelay = 2;
  static constexpr double kNextLevelRealSeconds = 2;
  // Level numbers stop growing here, far past any real play, so + 1 never overflows.
  static constexpr int kMaxLevelNumber = 1'000'000;
  static constexpr double kLoadNoticeRealSeconds = 4;
  static constexpr const char* kLoadNoticeText = "That level broke before the dummy did. On to the next one!";

  rf::Ref<rf::GameObject> shopPanel;
  std::vector<int> levelss;  // entry i: scene number - 1 played at stored index i (70 entries)
  rf::Ref<rf::GameObject> loadingPanel;
  rf::Ref<rf::GameObject> completePanel;
  rf::Ref<rf::GameObject> rateUs;
  rf::Ref<rf::AudioSource> breakRagdoll;
  std::string breakSound;              // clip name (engine/audio/builtin_clips.h)
  rf::Ref<LevelManager> levelManager;  // written by each level's controller
  rf::Ref<rf::GameObject> settingsWindow;
  rf::Ref<rf::GameObject> retryButton;
  rf::Ref<rf::GameObject> settingsButton;
  rf::Ref<rf::GameObject> shopButton;  // hidden with the other buttons during a win
  rf::Ref<rf::Text> LevelText;
  static inline rf::Ref<GameManager> instance;
  rf::Ref<rf::GameObject> fingerIcon;
  rf::Ref<rf::Text> loadNotice;  // shown for a few seconds when a level had to be skipped
  // The level camera's shake, registered by it; Win enables it.
  static inline rf::Ref<ShakeCameraZo> CameraShake;
  static inline rf::Ref<rf::Camera> changeFOVCam;
  bool isWin = false;
  std::string wonBy;  // what broke the figure for the last win ("saw", "ground"...)
  bool startTimer = false;
  float timer = kCountdownSeconds;

  static GameManager* Instance() { return instance.get(); }

  // Stored settings, each read with its default when the key is missing. Between a win
  // and the next level's load, the level and number still read those of the won level.
  static int currentLevel();
  static void setCurrentLevel(int v);  // stored modulo 70, into 0..69
  static int currentLevelText();
  static void setCurrentLevelText(int v);
  static int nextLevelNumber(int number);  // number + 1, held at kMaxLevelNumber
  static int levelCleared();
  static void setLevelCleared(int v);
  static int isSoundEnabled();
  static void setIsSoundEnabled(int v);
  static int isHapticEnabled();
  static void setIsHapticEnabled(int v);

  void awake() override;
  void start() override;
  void update() override;

  void Win();
  void levelcompleteshow();
  void CompleteLevel();
  void prevLevel();
  void reloadLevel();
  void reloadScene();
  void settingsOn();
  void settingsOff();
  rf::Routine nextLevel();

  // Steps 3..6 of the next-level routine, without the interstitial and the wait: also
  // what a skipped level (debug key, autoplay give-up) uses.
  void advanceLevel();
  // Name of the level scene for a stored index: "level" + (levelss[i] + 1), three digits.
  // An index outside the table is wrapped into it, so a store edited by hand cannot
  // index past the table; "" when the table is empty.
  std::string levelSceneName(int index) const;

  static void reflect(rf::TypeBuilder<GameManager>& t);

 private:
  void loadLevelScene(int index);
  void storeNextLevel();
  void giveBackWin();
  void watchLevelLoad();
  void skipBrokenLevel(const std::string& error);
  void setLevelLabel();
  void hideFingerAndSettings();
  void setTutorialActive(bool active);

  // Set from the win until the next level loads; the won level's index and number.
  bool winStored_ = false;
  int wonIndex_ = 0;
  int wonNumber_ = 1;
  // The level load in flight, and the skips since the last level that loaded.
  std::shared_ptr<rf::AsyncOperation> levelLoad_;
  int loadingIndex_ = 0;
  int failedLoads_ = 0;
  int skipFrom_ = -1;
  double noticeUntil_ = -1;
};
