#include <gtest/gtest.h>

#include <fmt/format.h>

#include <climits>
#include <set>

#include "engine/app/engine_setup.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/prefs.h"
#include "engine/platform/haptics.h"
#include "engine/platform/progression_analytics.h"
#include "engine/ui/text.h"
#include "drag/shake_camera_zo.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/register_types.h"
#include "services/ads_manager.h"
#include "services/servicescall.h"
#include "io/temp_dir.h"
#include "support/log_capture.h"

namespace {

using Status = rf::ProgressionStatus;

// The order table is shifted so the tests see it used: stored index i plays scene
// number ((i + 4) mod 70) + 1, so index 0 is level005 and index 69 is level004.
std::string sceneForIndex(int i) { return fmt::format("level{:03d}", (i + 4) % 70 + 1); }

using rf::test::LogCapture;

// Scene numbers whose level scene is refused when loaded, as a file with an error would be.
std::set<int> brokenLevels;

// A Gameplay scene with the game-state object and its interface, and 70 level scenes,
// each a level controller with a tutorial hint and break particles.
void addGameScenes(rf::SceneManager& scenes) {
  scenes.addScene("Gameplay", [](rf::Scene& s, std::string&) {
    auto* root = s.createObject("GameManager");
    auto* gm = root->addComponent<GameManager>();
    // Each entry is a scene number less one: index 0 holds 4 and plays level005, index 66 holds 0
    // and plays level001.
    for (int i = 0; i < GameManager::kLevelCount; ++i)
      gm->levelss.push_back((i + 4) % GameManager::kLevelCount);
    // The settings window and the finger start visible, so a test that finds them hidden knows
    // that starting the game did it.
    auto child = [&](const char* name, bool active = true) {
      auto* o = s.createObject(name, &root->transform());
      o->setActive(active);
      return o;
    };
    gm->completePanel = child("Complete Panel", false);
    gm->loadingPanel = child("Loading Panel");
    gm->rateUs = child("Rate Us", false);
    gm->settingsWindow = child("Settings Window");
    gm->retryButton = child("Retry");
    gm->settingsButton = child("Settings");
    gm->fingerIcon = child("Finger");
    gm->shopPanel = child("Shop", false);
    gm->LevelText = child("Level Label")->addComponent<rf::Text>();
    gm->loadNotice = child("Load Notice", false)->addComponent<rf::Text>();
    gm->breakRagdoll = root->addComponent<rf::AudioSource>();
    // Keeps the source silent until a win, so that the count of playing voices rises only through
    // the break sound.
    gm->breakRagdoll->playOnAwake = false;
    gm->breakSound = "break";
    return true;
  });
  for (int n = 1; n <= GameManager::kLevelCount; ++n)
    scenes.addScene(fmt::format("level{:03d}", n), [n](rf::Scene& s, std::string& error) {
      // Looked up at load time, not when the scene is added, so a test can still break levels
      // after the scenes are registered.
      if (brokenLevels.count(n)) {
        // The text has the form of a file, line and column error; the skip test expects it to
        // reach the log.
        error = fmt::format("level{:03d}.yaml:3:7: Camera: unknown field 'fieldOfVeiw'", n);
        return false;
      }
      auto* lm = s.createObject("Level")->addComponent<LevelManager>();
      lm->tutorial = s.createObject("Tutorial");
      lm->breakParticles = s.createObject("Break Particles");
      // Hidden at first, so that a win can be seen to switch them on.
      lm->breakParticles->setActive(false);
      return true;
    });
}

// Members are destroyed in reverse order, so the recorders go before the engine and the folder
// goes last. The destructor body therefore has to detach the recorders and close the preferences
// before any of that happens.
struct GameFlowTest : ::testing::Test {
  rf::test::TempDir dir;
  rf::Engine engine;
  rf::RecordingHaptics haptics;
  rf::RecordingProgressionAnalytics progression;

  GameFlowTest() {
    rf::registerEngineTypes();
    game::registerTypes();
    // Opens the preferences in the test's own folder, so each test starts from an empty store and
    // leaves the player's alone.
    rf::Prefs::open(dir.path());
    rf::Haptics::setCurrent(&haptics);
    rf::ProgressionAnalytics::setCurrent(&progression);
    engine.system<rf::AudioSystem>();
    addGameScenes(engine.scenes());
  }
  ~GameFlowTest() override {
    rf::Haptics::setCurrent(nullptr);
    rf::ProgressionAnalytics::setCurrent(nullptr);
    // The time scale, the remote value and the set of broken levels are global and would carry
    // over into the next test.
    rf::Time::setTimeScale(1);
    servicescall::rateUs_Value = 0;
    brokenLevels.clear();
    rf::Prefs::close();
  }

  // Turns seconds into whole frames at 60 per second. Adding 0.5 rounds to the nearest frame, so a
  // product a hair below a whole number does not lose one: 1.95 s is 117 frames.
  void seconds(double s) { engine.runFrames(static_cast<int>(s * 60 + 0.5)); }
  // Loads Gameplay; its game-state object loads the stored level on its first frame.
  GameManager& startGame() {
    // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(engine.scenes().loadNow("Gameplay"));
    engine.runFrames(2);
    return *GameManager::instance;
  }
  std::string activeScene() { return engine.scenes().activeScene()->name(); }
  static bool shown(const rf::Ref<rf::GameObject>& o) { return o && o->activeSelf(); }
  // Reads the raw store, without the range correction that the manager's own getters apply. The
  // fallback of -999 tells a missing key from the values used here.
  static int stored(const char* key) { return rf::Prefs::getInt(key, -999); }
  int completes() const {
    int n = 0;
    // Start events land in the same list, so only the Complete ones are counted.
    for (auto& e : progression.events) n += e.status == Status::Complete;
    return n;
  }
};

TEST_F(GameFlowTest, FirstFrameLoadsTheStoredLevelThroughTheOrderTable) {
  struct Row {
    const char* what;
    bool stored;
    int index;
    const char* scene;
  };
  // Index 75 wraps to 5, whose scene is (5 + 4) mod 70 + 1 = 10. Index -1 wraps to 69, and 73 mod
  // 70 + 1 = 4.
  const Row rows[] = {
      {"empty store", false, 0, "level005"},
      {"index 3", true, 3, "level008"},
      {"index 69", true, 69, "level004"},
      {"hand-edited 75 wraps into the table", true, 75, "level010"},
      {"hand-edited -1 wraps into the table", true, -1, "level004"},
  };
  for (const Row& r : rows) {
    rf::Prefs::deleteAll();
    if (r.stored) rf::Prefs::setInt("CurrentLevel", r.index);
    rf::Prefs::setInt("currentLevelText", 4);
    // Without the key the label must fall back to "Level 1", which the empty-store row checks.
    if (!r.stored) rf::Prefs::deleteKey("currentLevelText");
    rf::Engine e;  // a fresh run: the game-state object of the last one is gone
    addGameScenes(e.scenes());
    ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
    e.runFrames(2);
    EXPECT_EQ(e.scenes().activeScene()->name(), r.scene) << r.what;
    GameManager& gm = *GameManager::instance;
    EXPECT_EQ(gm.LevelText->text, r.stored ? "Level 4" : "Level 1") << r.what;
    EXPECT_FALSE(shown(gm.settingsWindow));
    EXPECT_FALSE(shown(gm.fingerIcon));
    EXPECT_TRUE(gm.levelManager) << "the level's controller registered itself";
    EXPECT_FALSE(shown(gm.loadingPanel)) << "hidden when the level starts";
  }
}

// Game time and real time agree here, so the sequence is: panel at 2 s, countdown over at 3 s,
// next level at 5 s. The checks stand just before and just after those moments.
TEST_F(GameFlowTest, WinShowsThePanelAt2sAndMovesOn2sOfRealTimeAfterTheCountdown) {
  GameManager& gm = startGame();
  ASSERT_EQ(activeScene(), "level005");
  // The reference turns null when the level is destroyed, which is how the end of the old level is
  // seen later on.
  rf::Ref<LevelManager> level = gm.levelManager;
  ASSERT_TRUE(level);
  // Taken before the win, so that the check below is on the increase and not on the total.
  const int voices = rf::AudioMixer::instance().playingVoices();
  auto* camera = rf::GameObject::create("Camera");
  // Inactive while the component is added and switched off, so the object goes live with the shake
  // already disabled and only the win can enable it.
  camera->setActive(false);
  auto* shake = camera->addComponent<ShakeCameraZo>();
  shake->setEnabled(false);  // placed disabled, as the level cameras hold it
  camera->setActive(true);

  gm.Win();
  EXPECT_TRUE(shake->enabled()) << "the camera shakes";
  EXPECT_TRUE(gm.isWin);
  EXPECT_TRUE(gm.startTimer);
  EXPECT_EQ(haptics.vibrations, 1) << "vibration is on when the key is missing";
  EXPECT_EQ(rf::AudioMixer::instance().playingVoices(), voices + 1) << "the break sound";
  // An ASSERT, because the next line reads the last event of the list.
  ASSERT_EQ(completes(), 1);
  EXPECT_EQ(progression.events.back().progression, "Complete_Level_1");
  EXPECT_TRUE(shown(level->breakParticles));
  for (auto* o :
       {gm.retryButton.get(), gm.settingsButton.get(), gm.LevelText->gameObject(), level->tutorial.get()})
    EXPECT_FALSE(o->activeSelf()) << o->name() << " is hidden on a win";

  seconds(1.95);
  EXPECT_FALSE(shown(gm.completePanel));
  seconds(0.1);
  EXPECT_TRUE(shown(gm.completePanel)) << "2 s after the win";
  // 1.95 + 0.1 + 2.8 = 4.85 s, still short of the change at 5 s.
  seconds(2.8);  // 4.85 s: the countdown ended near 3 s, the real-time wait runs
  EXPECT_FALSE(gm.startTimer);
  EXPECT_EQ(activeScene(), "level005");
  EXPECT_EQ(GameManager::currentLevel(), 0);
  seconds(0.3);  // 5.15 s
  EXPECT_EQ(activeScene(), "level006");
  EXPECT_EQ(GameManager::currentLevel(), 1);
  EXPECT_EQ(GameManager::currentLevelText(), 2);
  EXPECT_EQ(gm.LevelText->text, "Level 2");
  EXPECT_FALSE(gm.isWin);
  EXPECT_FLOAT_EQ(gm.timer, 3);
  EXPECT_FALSE(shown(gm.completePanel));
  for (auto* o : {gm.retryButton.get(), gm.settingsButton.get(), gm.LevelText->gameObject()})
    EXPECT_TRUE(o->activeSelf()) << o->name() << " is shown again";
  EXPECT_FALSE(level) << "the old level is gone";
  EXPECT_NE(gm.levelManager.get(), nullptr);
  ASSERT_EQ(progression.events.back().status, Status::Start);
  EXPECT_EQ(progression.events.back().progression, "Start_Level_2");
}

// The index wraps from 69 to 0 while the shown number goes on from 70 to 71, so the two are
// advanced by different rules.
TEST_F(GameFlowTest, TheLastLevelWinsIntoTheFirstUnderAGrowingNumber) {
  rf::Prefs::setInt("CurrentLevel", 69);
  rf::Prefs::setInt("currentLevelText", 70);
  GameManager& gm = startGame();
  EXPECT_EQ(activeScene(), sceneForIndex(69));
  gm.Win();
  seconds(5.3);
  EXPECT_EQ(GameManager::currentLevel(), 0);
  EXPECT_EQ(GameManager::currentLevelText(), 71);
  EXPECT_EQ(activeScene(), sceneForIndex(0));
  EXPECT_EQ(gm.LevelText->text, "Level 71");
}

TEST_F(GameFlowTest, PrevLevelFromTheFirstGoesToTheLast) {
  rf::Prefs::setInt("currentLevelText", 12);  // out of step with the index on purpose
  GameManager& gm = startGame();
  // Going back wraps index 0 to 69 and derives the number from the index, 69 + 1 = 70, whatever
  // was stored before.
  gm.prevLevel();
  engine.runFrames(2);
  EXPECT_EQ(GameManager::currentLevel(), 69);
  EXPECT_EQ(GameManager::currentLevelText(), 70) << "the number is brought back in line with the index";
  EXPECT_EQ(activeScene(), sceneForIndex(69));
  EXPECT_EQ(gm.LevelText->text, "Level 70");
}

TEST_F(GameFlowTest, ASecondWinInTheSameLevelDoesNothing) {
  GameManager& gm = startGame();
  gm.Win();
  const int voices = rf::AudioMixer::instance().playingVoices();
  seconds(1.5);
  // Noted halfway through the countdown; a second win that set it back to 3 would show at once.
  const float timer = gm.timer;
  gm.Win();
  EXPECT_EQ(rf::AudioMixer::instance().playingVoices(), voices) << "no second break sound";
  EXPECT_EQ(completes(), 1) << "no second event";
  EXPECT_EQ(haptics.vibrations, 1);
  EXPECT_FLOAT_EQ(gm.timer, timer) << "the countdown is not restarted";
  // Had the second win restarted the sequence, the next level would come at 1.5 + 5 = 6.5 s, after
  // this check.
  seconds(3.6);  // 5.1 s after the first win
  EXPECT_EQ(GameManager::currentLevel(), 1) << "the next level follows the first win";
  EXPECT_EQ(completes(), 1);
}

TEST_F(GameFlowTest, WinVibratesOnlyWhenTheStoredSwitchIsExactlyOne) {
  GameManager& gm = startGame();
  EXPECT_EQ(haptics.preparations, 1) << "the device is found at start, not in the win frame";
  struct Row {
    const char* what;
    bool stored;
    int value;
    int vibrations;
  };
  // A missing key counts as on, but a stored 2 counts as off: the value is compared with 1, not
  // tested for being non-zero.
  for (Row r :
       {Row{"missing", false, 0, 1}, Row{"0", true, 0, 0}, Row{"1", true, 1, 1}, Row{"2", true, 2, 0}}) {
    if (r.stored)
      rf::Prefs::setInt("isHapticEnabled", r.value);
    else
      rf::Prefs::deleteKey("isHapticEnabled");
    // Clears the won state; without it the Win below would be ignored as a second one in the same
    // level.
    gm.reloadLevel();
    engine.runFrames(2);
    // The recorder adds up over the rows, so it is zeroed just before the win that is being
    // measured.
    haptics.vibrations = 0;
    gm.Win();
    EXPECT_EQ(haptics.vibrations, r.vibrations) << "isHapticEnabled " << r.what;
  }
}

TEST_F(GameFlowTest, TimeScaleZeroHoldsThePanelAndCountdownButNotTheRealTimeWait) {
  GameManager& gm = startGame();
  gm.Win();
  // With the scale at 0 the panel's delay and the countdown both stand still, so after 10 s the
  // timer is still exactly 3.
  rf::Time::setTimeScale(0);
  seconds(10);
  EXPECT_FALSE(shown(gm.completePanel));
  EXPECT_TRUE(gm.startTimer);
  EXPECT_FLOAT_EQ(gm.timer, 3);
  EXPECT_EQ(activeScene(), "level005");

  rf::Time::setTimeScale(1);
  // The countdown takes 3 s, leaving 0.1 s already spent from the 2 s wait. The 2.1 s below cover
  // the remaining 1.9 s, this time with game time stopped.
  seconds(3.1);  // the countdown has ended and the routine waits in real time
  EXPECT_TRUE(shown(gm.completePanel));
  EXPECT_FALSE(gm.startTimer);
  rf::Time::setTimeScale(0);
  seconds(2.1);
  EXPECT_EQ(activeScene(), "level006") << "the real-time wait ended at time scale 0";
  EXPECT_EQ(rf::Time::timeScale(), 1) << "the new level restores normal speed";
}

TEST_F(GameFlowTest, ReloadSceneAfterAWinKeepsTheCountdown) {
  GameManager& gm = startGame();
  rf::Ref<LevelManager> first = gm.levelManager;
  gm.Win();
  seconds(1);
  // Unlike reloadLevel, this loads the level again but leaves the win and everything scheduled by
  // it in place.
  gm.reloadScene();
  seconds(0.1);
  EXPECT_FALSE(first) << "the level scene was loaded again";
  EXPECT_EQ(activeScene(), "level005");
  EXPECT_TRUE(gm.isWin);
  EXPECT_TRUE(gm.startTimer);
  seconds(1);
  EXPECT_TRUE(shown(gm.completePanel)) << "the scheduled panel survives the reload";
  // 5.3 s after the win, so the next level comes at its usual time despite the reload.
  seconds(3.2);
  EXPECT_EQ(activeScene(), "level006");
  EXPECT_EQ(GameManager::currentLevel(), 1);
}

TEST_F(GameFlowTest, ReloadLevelAndPrevLevelStopTheCountdown) {
  GameManager& gm = startGame();
  gm.Win();
  seconds(1);
  // Takes the win back: the flag, the timer and the pending move to the next level.
  gm.reloadLevel();
  EXPECT_FALSE(gm.isWin);
  EXPECT_FALSE(gm.startTimer);
  EXPECT_FLOAT_EQ(gm.timer, 3);
  // Longer than the whole 5 s sequence, so a routine that was still pending would have advanced
  // the index by now.
  seconds(8);
  EXPECT_EQ(GameManager::currentLevel(), 0) << "no next level after a reload";

  gm.Win();
  seconds(1);
  gm.prevLevel();
  // About 2 s are left, as 1 s of 3 has run. The countdown is stopped without being reset to 3.
  EXPECT_LT(gm.timer, 2.5f) << "prevLevel leaves the remaining time";
  // The index must still be 69 after a full sequence's time; a leftover move from the win would
  // have changed it.
  seconds(8);
  EXPECT_EQ(GameManager::currentLevel(), 69);
}

TEST_F(GameFlowTest, RateUsGate) {
  rf::Prefs::setInt("currentLevelText", 5);
  GameManager& gm = startGame();
  struct Row {
    int counter;  // -1: missing
    double remote;
    bool shows;
  };
  // The panel shows only when the counter is missing or 0 and the remote value is exactly the
  // stored level number, 5. The value is a double, so 5.5 must not be cut down to 5.
  const Row rows[] = {
      {-1, 5, true},   {-1, 7, false}, {-1, 0, false},  //
      {0, 5, true},    {0, 7, false},  {0, 0, false},   //
      {1, 5, false},   {1, 7, false},  {1, 0, false},   //
      {0, 5.5, false},                                  // not a whole number: never matches
  };
  for (const Row& r : rows) {
    if (r.counter < 0)
      rf::Prefs::deleteKey("RATEUSCONTER");
    else
      rf::Prefs::setInt("RATEUSCONTER", r.counter);
    servicescall::rateUs_Value = r.remote;
    // A row that showed the panel leaves it open, which would make the next row pass or fail for
    // the wrong reason.
    gm.rateUs->setActive(false);
    gm.reloadLevel();
    engine.runFrames(2);
    const std::string what = fmt::format("RATEUSCONTER {} remote {}", r.counter, r.remote);
    EXPECT_EQ(gm.rateUs->activeSelf(), r.shows) << what;
    // The tutorial hint gives way to the panel, so exactly one of the two is visible.
    EXPECT_EQ(gm.levelManager->tutorial->activeSelf(), !r.shows) << what;
  }
}

TEST_F(GameFlowTest, ADuplicateGameStateObjectDestroysItself) {
  GameManager& gm = startGame();
  // Index 3 would open level008, so a copy that started loading before it destroyed itself would
  // show in the active scene.
  rf::Prefs::setInt("CurrentLevel", 3);
  ASSERT_TRUE(engine.scenes().loadNow("Gameplay"));
  engine.runFrames(2);
  EXPECT_EQ(GameManager::instance.get(), &gm);
  EXPECT_EQ(rf::findObjectsOfType<GameManager>(true).size(), 1u);
  EXPECT_EQ(activeScene(), "Gameplay") << "the doomed copy loads no level";
}

TEST_F(GameFlowTest, ALevelOpenedWithoutTheGameStateObjectStillStarts) {
  rf::Time::setTimeScale(0.5f);
  // No Gameplay scene was loaded, so the level controller has to start without a manager: it
  // resets the time scale and reports the start itself.
  ASSERT_TRUE(engine.scenes().loadNow("level001"));
  engine.runFrames(1);
  EXPECT_EQ(rf::Time::timeScale(), 1);
  ASSERT_EQ(progression.events.size(), 1u);
  EXPECT_EQ(progression.events[0].progression, "Start_Level_1");
}

// --- the win is stored at once -------------------------------------------------------

TEST_F(GameFlowTest, AWinIsStoredAtOnceAndTheNextLevelIsNotAdvancedTwice) {
  GameManager& gm = startGame();
  gm.Win();
  // A win writes the next index and number straight away, while the getters keep giving the level
  // being played until the countdown is over. Store and getters therefore differ on purpose in
  // between.
  EXPECT_EQ(stored("CurrentLevel"), 1) << "the next level is stored at the win";
  EXPECT_EQ(stored("currentLevelText"), 2);
  EXPECT_EQ(GameManager::currentLevel(), 0) << "the won level is still the one played";
  EXPECT_EQ(progression.events.back().progression, "Complete_Level_1");
  gm.reloadScene();  // the won level is loaded again while the countdown runs
  engine.runFrames(2);
  EXPECT_EQ(progression.events.back().progression, "Start_Level_1");
  seconds(5.3);
  EXPECT_EQ(activeScene(), "level006");
  EXPECT_EQ(stored("CurrentLevel"), 1) << "not advanced a second time by the load";
  EXPECT_EQ(stored("currentLevelText"), 2);
  EXPECT_EQ(gm.LevelText->text, "Level 2");

  gm.Win();
  seconds(1);
  // The second win had moved the store on to index 2 and number 3; the reload returns it to 1 and
  // 2.
  gm.reloadLevel();  // replaying the won level gives the stored win back
  EXPECT_EQ(stored("CurrentLevel"), 1);
  EXPECT_EQ(stored("currentLevelText"), 2);

  gm.Win();
  seconds(1);
  // The run ends here (window closed, process killed): the next run starts after the win.
  engine.destroyImmediate(gm.gameObject());
  rf::Engine next;
  addGameScenes(next.scenes());
  ASSERT_TRUE(next.scenes().loadNow("Gameplay"));
  next.runFrames(2);
  // Index 2 plays scene (2 + 4) mod 70 + 1 = 7.
  EXPECT_EQ(next.scenes().activeScene()->name(), "level007");
  EXPECT_EQ(GameManager::instance->LevelText->text, "Level 3");
}

// --- stored values out of range --------------------------------------------------------

TEST_F(GameFlowTest, StoredLevelValuesOutOfRangeAreBroughtIntoRangeAndLogged) {
  struct Row {
    const char* key;
    int stored;
    int reads;
  };
  // The index wraps modulo 70, always to a result from 0 to 69: INT_MAX leaves 57, and INT_MIN
  // leaves -58, which becomes 12. The number is clamped to 1 to 1,000,000 instead, so -7 reads as
  // 1.
  const Row rows[] = {
      {"CurrentLevel", 0, 0},          {"CurrentLevel", 69, 69},
      {"CurrentLevel", 70, 0},         {"CurrentLevel", -1, 69},
      {"CurrentLevel", INT_MAX, 57},   {"CurrentLevel", INT_MIN, 12},
      {"currentLevelText", 1, 1},      {"currentLevelText", 1'000'000, 1'000'000},
      {"currentLevelText", 0, 1},      {"currentLevelText", -7, 1},
      {"currentLevelText", INT_MIN, 1}, {"currentLevelText", INT_MAX, 1'000'000},
  };
  for (const Row& r : rows) {
    // A new capture for each row, so a warning from an earlier row cannot satisfy this one.
    LogCapture log;
    rf::Prefs::setInt(r.key, r.stored);
    // The two keys differ in the case of their first letter, which is enough to choose the getter.
    const int got = r.key[0] == 'C' ? GameManager::currentLevel() : GameManager::currentLevelText();
    const std::string what = fmt::format("{} stored as {}", r.key, r.stored);
    EXPECT_EQ(got, r.reads) << what;
    EXPECT_EQ(stored(r.key), r.reads) << what << ": the store is mended too";
    const bool logged = log.saw("warning", fmt::format("\"{}\" was {},", r.key, r.stored)) &&
                        log.saw("warning", fmt::format("now {}", r.reads));
    // Works both ways: a corrected value must be logged, and a value already in range must not be.
    EXPECT_EQ(logged, r.stored != r.reads) << what;
  }
}

TEST_F(GameFlowTest, TheLevelNumberNeverOverflowsWhenAdvancing) {
  rf::Prefs::setInt("CurrentLevel", INT_MAX);
  rf::Prefs::setInt("currentLevelText", INT_MAX);
  GameManager& gm = startGame();
  EXPECT_EQ(gm.LevelText->text, "Level 1000000");
  gm.Win();
  seconds(5.3);
  // INT_MAX is read as index 57, and the win moves it on by one.
  EXPECT_EQ(GameManager::currentLevel(), 58);
  EXPECT_EQ(gm.LevelText->text, "Level 1000000") << "held at the top, never wrapped negative";
  // One more step from the top, made directly, to check that the stored number is held there as
  // well as the label.
  gm.advanceLevel();
  EXPECT_EQ(stored("currentLevelText"), 1'000'000);
}

// --- levels that cannot be loaded --------------------------------------------------------

TEST_F(GameFlowTest, ALevelThatCannotLoadIsSkippedWithANotice) {
  struct Row {
    const char* what;
    int storedIndex;
    bool win;  // reach the broken level by winning the one before
  };
  // Both rows end at index 3: one tries index 1 after winning index 0, the other starts on index
  // 1. In each case 1 and 2 are refused.
  for (Row r : {Row{"after a win", 0, true}, Row{"at start-up", 1, false}}) {
    rf::Prefs::deleteAll();
    // The level number is left unset, so the label starts at 1; the win raises it to 2 and the
    // skipped levels add nothing.
    rf::Prefs::setInt("CurrentLevel", r.storedIndex);
    brokenLevels = {6, 7};  // indices 1 and 2
    LogCapture log;
    rf::Engine e;
    addGameScenes(e.scenes());
    ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
    e.runFrames(2);
    GameManager& gm = *GameManager::instance;
    if (r.win) {
      EXPECT_EQ(e.scenes().activeScene()->name(), "level005") << r.what;
      gm.Win();
      // Counted in frames because the seconds() helper drives the fixture's engine, not this local
      // one.
      e.runFrames(318);  // 5.3 s
    } else {
      e.runFrames(3);
    }
    EXPECT_EQ(e.scenes().activeScene()->name(), "level008") << r.what << ": the next level that loads";
    EXPECT_EQ(stored("CurrentLevel"), 3) << r.what << ": the store points at the level that loaded";
    EXPECT_EQ(gm.LevelText->text, r.win ? "Level 2" : "Level 1") << r.what << ": the number shown is kept";
    EXPECT_TRUE(log.saw("warning", "level006 (index 1) cannot be loaded and is skipped: level006.yaml:3:7"))
        << r.what;
    EXPECT_TRUE(log.saw("warning", "level007 (index 2) cannot be loaded")) << r.what;
    ASSERT_TRUE(gm.loadNotice->gameObject()->activeSelf()) << r.what;
    EXPECT_EQ(gm.loadNotice->text, GameManager::kLoadNoticeText);
    // The notice is timed in real seconds; two spare frames carry the check past its end.
    e.runFrames(static_cast<int>(GameManager::kLoadNoticeRealSeconds * 60) + 2);
    EXPECT_FALSE(gm.loadNotice->gameObject()->activeSelf()) << r.what << ": the notice goes away";
    EXPECT_FALSE(rf::Application::quitRequested());
  }
}

// Skipping has to stop after one round of the table. The run then ends with exit code 2 and the
// stored index stays at 12, not at the last one tried.
TEST_F(GameFlowTest, NoLoadableLevelEndsTheRunWithAnError) {
  for (int n = 1; n <= GameManager::kLevelCount; ++n) brokenLevels.insert(n);
  rf::Prefs::setInt("CurrentLevel", 12);
  LogCapture log;
  startGame();
  engine.runFrames(300);
  EXPECT_TRUE(rf::Application::quitRequested()) << "no endless skipping";
  EXPECT_EQ(rf::Application::exitCode(), 2);
  // Far fewer than the 300 frames asked for, so the quit request also ends the frame loop.
  EXPECT_LT(engine.time().frameCount, 100);
  EXPECT_TRUE(log.saw("error", "no level can be loaded (70 tried, all refused)"));
  EXPECT_EQ(stored("CurrentLevel"), 12) << "the player's place is kept for a mended install";
  // A refused scene does not replace the active one, so Gameplay is still there at the end.
  EXPECT_EQ(activeScene(), "Gameplay");
}

}  // namespace
