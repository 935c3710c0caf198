// The settings window, tutorial hints, splash loader, level controller effects and the
// screen utilities, each on a small scene built in code.
#include <gtest/gtest.h>

#include "engine/app/engine_setup.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/io/prefs.h"
#include "engine/platform/progression_analytics.h"
#include "engine/render/mesh_exploder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/physics/colliders.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/app_controller_zo.h"
#include "game/desktop_keys.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/register_types.h"
#include "game/settings.h"
#include "game/shop_manager.h"
#include "game/singleton.h"
#include "engine/render/debug_draw.h"
#include "game/splash_to_gameplay.h"
#include "game/tutorial.h"
#include "e2e/level_fixture.h"
#include "engine/render/camera.h"
#include "io/temp_dir.h"

namespace {

// Runs every UI test below on a real engine with preferences in a temporary directory, and steps
// time by whole frames. Preferences, input, analytics, volume, time scale and screen size are
// reached through static calls, so they outlive a single test. The constructor points them at this
// fixture's members and the destructor puts them back. Tests build their objects straight in code,
// then call component methods or run frames to let the components react.
struct GameUiTest : ::testing::Test {
  // Members are destroyed in reverse order, so the directory outlives the engine. The destructor
  // body runs before that and closes Prefs while the directory still exists.
  rf::test::TempDir dir;
  rf::Engine engine;
  rf::RecordingProgressionAnalytics progression;
  rf::InputState input;

  GameUiTest() {
    rf::registerEngineTypes();
    game::registerTypes();
    rf::Prefs::open(dir.path());
    rf::ProgressionAnalytics::setCurrent(&progression);
    rf::Input::setState(&input);
  }
  // The input and analytics pointers must be cleared because they point at members about to die.
  // The other resets undo what tests leave behind: a toggle can end at volume 0, the splash test
  // sets time scale 0.25, and the layout test ends on a 0 by 0 screen.
  ~GameUiTest() override {
    rf::Input::setState(nullptr);
    rf::ProgressionAnalytics::setCurrent(nullptr);
    rf::AudioListener::setVolume(1);
    rf::Time::setTimeScale(1);
    rf::Screen::setSize(540, 960);
    rf::Prefs::close();
  }
  // Simulated time at 60 frames per second, not wall-clock time. Adding 0.5 before the cast rounds
  // to the nearest frame, so 2.45 s gives 147 frames even if the product lands just under 147.
  void seconds(double s) { engine.runFrames(static_cast<int>(s * 60 + 0.5)); }
};

// The settings window as the Gameplay scene holds it: markers hidden, labels reading on.
struct SettingsWindow {
  rf::GameObject* window;
  Settings* settings;
  rf::GameObject* soundOff;
  rf::GameObject* vibrationOff;
  rf::Text* soundText;
  rf::Text* vibrationText;

  SettingsWindow() {
    window = rf::GameObject::create("Settings Window");
    window->setActive(false);  // fields are wired before the component wakes
    settings = window->addComponent<Settings>();
    // The markers and labels are children of the window, so they become active in the hierarchy
    // only together with it.
    soundOff = rf::GameObject::create("Sound Off", &window->transform());
    vibrationOff = rf::GameObject::create("Vibration Off", &window->transform());
    soundOff->setActive(false);
    vibrationOff->setActive(false);
    soundText = rf::GameObject::create("Sound Label", &window->transform())->addComponent<rf::Text>();
    vibrationText = rf::GameObject::create("Vibration Label", &window->transform())->addComponent<rf::Text>();
    soundText->text = "Sound: ON";
    vibrationText->text = "Vibration: ON";
    settings->offSoundBar = soundOff;
    settings->offVibrationsBar = vibrationOff;
    settings->soundText = soundText;
    settings->vibrationsText = vibrationText;
    // Activation wakes Settings with all its fields wired, and it reads the stored switches at
    // this point. A test that wants stored values applied on creation must write them before
    // constructing this struct.
    window->setActive(true);
  }
};

TEST_F(GameUiTest, SettingsFirstRunStoresVibrationOnAndLeavesSoundMissing) {
  SettingsWindow w;
  // The default of -1 tells a missing key from a stored 0 or 1.
  EXPECT_EQ(rf::Prefs::getInt("isHapticEnabled", -1), 1);
  EXPECT_FALSE(rf::Prefs::hasKey("isSoundEnabled"));
  EXPECT_EQ(w.soundText->text, "Sound: ON");
  EXPECT_EQ(w.vibrationText->text, "Vibration: ON");
  EXPECT_FALSE(w.soundOff->activeSelf());
  EXPECT_FALSE(w.vibrationOff->activeSelf());
  EXPECT_EQ(rf::AudioListener::volume(), 1);
}

// No frame is run here: the stored switches must take effect inside the SettingsWindow constructor
// itself.
TEST_F(GameUiTest, SettingsAppliesStoredOffSwitchesWhenCreated) {
  rf::Prefs::setInt("isSoundEnabled", 0);
  rf::Prefs::setInt("isHapticEnabled", 0);
  SettingsWindow w;
  EXPECT_EQ(rf::AudioListener::volume(), 0) << "silent from the moment the window is created";
  EXPECT_TRUE(w.soundOff->activeSelf());
  EXPECT_TRUE(w.vibrationOff->activeSelf());
  EXPECT_EQ(w.soundText->text, "Sound: OFF");
  EXPECT_EQ(w.vibrationText->text, "Vibration: OFF");
  EXPECT_EQ(rf::Prefs::getInt("isHapticEnabled", -1), 0);
}

// A toggle stores 1 only when the old value is exactly 0; anything else, a missing key included,
// becomes 0. So a stored 2 turns into 0, not 1 or 3.
TEST_F(GameUiTest, TogglesTreatAnyValueButZeroAsOn) {
  struct Row {
    const char* what;
    int stored;  // -1: missing
    int after;
  };
  for (Row r : {Row{"missing", -1, 0}, Row{"0", 0, 1}, Row{"1", 1, 0}, Row{"2", 2, 0}}) {
    // The keys are written after the window wakes, for two reasons. Waking stores isHapticEnabled
    // on a first run, which would spoil the "missing" row, and the toggles must act on the
    // preference as it is at the press, not on what was read at wake-up.
    SettingsWindow w;
    for (const char* key : {"isSoundEnabled", "isHapticEnabled"})
      r.stored < 0 ? rf::Prefs::deleteKey(key) : rf::Prefs::setInt(key, r.stored);
    w.settings->SoundONOFF();
    w.settings->VibrationONOFF();
    const bool on = r.after == 1;
    EXPECT_EQ(rf::Prefs::getInt("isSoundEnabled", -1), r.after) << r.what;
    EXPECT_EQ(rf::Prefs::getInt("isHapticEnabled", -1), r.after) << r.what;
    // Only the sound switch drives the volume. Both keys start equal in each row, so one expected
    // state serves both halves of the window.
    EXPECT_EQ(rf::AudioListener::volume(), on ? 1 : 0) << r.what;
    EXPECT_EQ(w.soundText->text, on ? "Sound: ON" : "Sound: OFF") << r.what;
    EXPECT_EQ(w.vibrationText->text, on ? "Vibration: ON" : "Vibration: OFF") << r.what;
    EXPECT_EQ(w.soundOff->activeSelf(), !on) << r.what;
    EXPECT_EQ(w.vibrationOff->activeSelf(), !on) << r.what;
  }
}

// The checks fall at 2.45, 2.55, 3.40 and 3.55 s after the press, which is 147, 153, 204 and 213
// frames. They bracket the overlay's end at frame 150 and the unlock at frame 210, with at least
// three frames to spare on either side.
TEST_F(GameUiTest, HintButtonLocksFor3point5Seconds) {
  auto* hint = rf::GameObject::create("Hint");
  auto* image = hint->addComponent<rf::UiImage>();
  auto* anim = hint->addComponent<tutorialimageAnim>();
  auto* button = rf::GameObject::create("Hint Button")->addComponent<rf::Button>();
  auto* overlay = rf::GameObject::create("Overlay");
  overlay->setActive(false);
  anim->buttton = button;
  anim->Imagee = overlay;
  engine.frame();
  EXPECT_FLOAT_EQ(image->alpha(), 0.5f);

  anim->btnfunc();
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(overlay->activeSelf());
  seconds(2.45);
  EXPECT_TRUE(overlay->activeSelf());
  seconds(0.1);
  EXPECT_FALSE(overlay->activeSelf()) << "the overlay shows for 2.5 s";
  EXPECT_FALSE(button->interactable);
  seconds(0.85);
  EXPECT_FALSE(button->interactable) << "still locked at 3.4 s";
  seconds(0.15);
  EXPECT_TRUE(button->interactable) << "free again at 3.5 s";
}

TEST_F(GameUiTest, TutorialDoneFlagAndHandVersusRateUs) {
  struct Row {
    int stored;  // -1: missing
    bool hidden;
  };
  // Only a stored 1 hides the tutorial. Unlike the settings switches, a 2 does not count as set
  // here.
  for (Row r : {Row{-1, false}, Row{0, false}, Row{1, true}, Row{2, false}}) {
    r.stored < 0 ? rf::Prefs::deleteKey("tut_level3") : rf::Prefs::setInt("tut_level3", r.stored);
    auto* tutorial = rf::GameObject::create("Tutorial");
    auto* tc =
        rf::GameObject::create("Controller", &tutorial->transform())->addComponent<TutorialController>();
    // The key is assigned after the component is added, so the stored flag can only be looked up
    // by it later, during the frame below.
    tc->tutorialKey = "tut_level3";
    engine.frame();
    // The controller sits on a child and hides its parent, so the check is on the parent object.
    EXPECT_EQ(tutorial->activeSelf(), !r.hidden) << "stored " << r.stored;
    rf::destroy(tutorial);
  }
  auto* tutorial = rf::GameObject::create("Tutorial");
  auto* tc = rf::GameObject::create("Controller", &tutorial->transform())->addComponent<TutorialController>();
  tc->tutorialKey = "tut_level3";
  rf::Prefs::deleteKey("tut_level3");
  // Called with no frame in between: completing hides the parent at once.
  tc->complete_Tutorial();
  EXPECT_FALSE(tutorial->activeSelf());
  EXPECT_FALSE(rf::Prefs::hasKey("tut_level3")) << "completing stores nothing";

  auto* gm = rf::GameObject::create("GameManager")->addComponent<GameManager>();
  gm->setEnabled(false);  // its first frame would load a level
  gm->rateUs = rf::GameObject::create("Rate Us");
  auto* hand = rf::GameObject::create("Hand");
  // The check component is given only the hand. It finds the popup through the GameManager, which
  // works although that component is disabled.
  rf::GameObject::create("Check")->addComponent<tutorialcheck>()->hand = hand;
  engine.frame();
  EXPECT_FALSE(hand->activeSelf()) << "hidden while the popup is shown";
  gm->rateUs->setActive(false);
  engine.frame();
  EXPECT_TRUE(hand->activeSelf()) << "shown on the first frame after it closes";
}

TEST_F(GameUiTest, SplashShowsTheIndicatorThroughTheWaitAndAsksForGameplay) {
  // Loading starts inactive, so seeing it active later proves that the splash component switched
  // it on.
  engine.scenes().addScene("splash", [](rf::Scene& s, std::string&) {
    auto* loading = s.createObject("Loading");
    loading->setActive(false);
    auto* splash = s.createObject("Splash")->addComponent<SplashToGameplay>();
    splash->loading = loading;
    splash->loadingDelay = 1;
    return true;
  });
  // The scene only has to exist under this name. The comma operator creates the marker, drops its
  // result and returns true for a successful load.
  engine.scenes().addScene(
      "Gameplay", [](rf::Scene& s, std::string&) { return s.createObject("Gameplay marker"), true; });
  // A slowed clock left over from play must not stretch the splash: at 0.25 the one-second wait
  // would take four. The first frame has to bring the scale back to 1.
  rf::Time::setTimeScale(0.25f);
  ASSERT_TRUE(engine.scenes().loadNow("splash"));
  engine.frame();
  EXPECT_EQ(rf::Time::timeScale(), 1);
  EXPECT_TRUE(rf::GameObject::find("Loading")->activeSelf());
  // With the frame already run this makes 58 frames, about 0.97 s, just short of the delay. The
  // next 0.2 s brings it to 70 frames, about 1.17 s, past the delay with room for the scene
  // change.
  seconds(0.95);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "splash");
  EXPECT_TRUE(rf::GameObject::find("Loading")->activeSelf()) << "visible for the whole wait";
  seconds(0.2);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "Gameplay");
  EXPECT_EQ(rf::GameObject::find("Loading"), nullptr) << "gone with the splash scene";
}

TEST_F(GameUiTest, BreakObjectsShattersOnlyWhenAskedAndOnlyExploders) {
  auto* level = rf::GameObject::create("Level")->addComponent<LevelManager>();
  auto* lamp = rf::GameObject::create("Lamp");
  lamp->addComponent<rf::MeshRenderer>()->setMesh("box");
  auto* exploder = lamp->addComponent<rf::MeshExploder>();
  exploder->lifetime = 1;
  auto* bare = rf::GameObject::create("Bare exploder");  // nothing to draw, nothing to shatter
  bare->addComponent<rf::MeshExploder>();
  auto* plain = rf::GameObject::create("Plain");
  plain->addComponent<rf::MeshRenderer>()->setMesh("box");
  // The list covers each kind of entry: an exploder with a mesh, an exploder without one, a mesh
  // without an exploder, and an empty slot that must be skipped.
  level->chandelier = {lamp, bare, plain, nullptr};
  // A Ref turns null once its object is destroyed, so it can be tested afterwards where a raw
  // pointer would dangle.
  rf::Ref<rf::GameObject> lampRef(lamp), bareRef(bare), plainRef(plain);
  engine.frame();

  level->BreakObjects();
  engine.frame();
  EXPECT_FALSE(exploder->exploding()) << "isDestroyObjects clear keeps the chandeliers";
  EXPECT_TRUE(lampRef && bareRef);

  level->isDestroyObjects = true;
  level->BreakObjects();
  // The raw exploder pointer is read before the next frame, because the lamp is gone after it.
  EXPECT_TRUE(exploder->exploding());
  engine.frame();
  EXPECT_FALSE(lampRef) << "destroyed right after its explosion";
  EXPECT_FALSE(bareRef);
  EXPECT_TRUE(plainRef) << "no exploder: untouched";
  auto& rs = engine.system<rf::RenderSystem>();
  rs.gather();
  // The plain box is still in the scene when this list is expected to be empty below, so the
  // ranges stand for flying pieces and not for ordinary meshes.
  EXPECT_FALSE(rs.frame().worldRanges.empty()) << "the pieces fly on without the lamp";
  // 1.2 s outlasts the exploder's lifetime of 1 s.
  seconds(1.2);
  rs.gather();
  EXPECT_TRUE(rs.frame().worldRanges.empty()) << "and fade";
}

TEST_F(GameUiTest, PointerOverInterfaceOnlyOverRaycastTargets) {
  rf::Screen::setSize(540, 960);
  auto* canvas = rf::GameObject::create("Canvas");
  // The reference resolution equals the screen size, so canvas units and pointer pixels match one
  // to one.
  canvas->addComponent<rf::Canvas>()->referenceResolution = {540, 960};
  auto make = [&](const char* name, rf::vec2 pos, bool target) {
    auto* o = rf::GameObject::create(name, &canvas->transform());
    auto* rt = o->addComponent<rf::RectTransform>();
    // With anchors and pivot at zero, pos is the lower-left corner. The Panel therefore covers x
    // 200 to 300 and y 0 to 100.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = {100, 100};
    o->addComponent<rf::UiImage>()->raycastTarget = target;
    return o;
  };
  make("Button", {0, 0}, true)->addComponent<rf::Button>();
  make("Panel", {200, 0}, true);
  make("Decoration", {400, 0}, false);
  struct Row {
    rf::vec2 at;
    bool over;
  };
  // The Panel has no Button yet counts, so the raycastTarget flag decides. The point at 450 lies
  // inside the Decoration but its flag is clear, and the last point lies over nothing.
  for (Row r : {Row{{50, 50}, true}, Row{{250, 50}, true}, Row{{450, 50}, false}, Row{{270, 600}, false}}) {
    input.movePointer(r.at);
    EXPECT_EQ(ShopManager::IsPointerOverUIObject(), r.over) << r.at.x << "," << r.at.y;
  }
}

TEST_F(GameUiTest, ReferenceLayoutConversions) {
  rf::Screen::setSize(1920, 1080);
  // The M functions go from layout units to screen pixels and the R functions go back. On this
  // screen the factor is 1.5 both ways, so 640 becomes 960 and 960 returns to 640.
  EXPECT_FLOAT_EQ(AppController_Zo::getMWidth(640), 960);
  EXPECT_FLOAT_EQ(AppController_Zo::getRHeight(540), 360);
  EXPECT_FLOAT_EQ(AppController_Zo::getMHeight(360), 540);
  EXPECT_FLOAT_EQ(AppController_Zo::getRWidth(960), 640);
  rf::Screen::setSize(0, 0);
  EXPECT_EQ(AppController_Zo::getRWidth(960), 0) << "no screen yet: no division by zero";

  auto* a = rf::GameObject::create("a");
  auto* b = rf::GameObject::create("b");
  auto* box = b->addComponent<rf::BoxCollider>();
  // Despite the names, the bool is the state to set: false switches off, true switches on. Null
  // entries and objects without a collider must be tolerated.
  AppController_Zo::ButtonsOff({a, nullptr}, false);
  AppController_Zo::CollidersOff({a, b}, false);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(box->enabled());
  AppController_Zo::CollidersOff({b}, true);
  EXPECT_TRUE(box->enabled());
}

TEST_F(GameUiTest, ShopToggleAndKeys) {
  auto* gm = rf::GameObject::create("GameManager")->addComponent<GameManager>();
  gm->setEnabled(false);
  gm->shopPanel = rf::GameObject::create("Shop");
  gm->shopPanel->setActive(false);
  auto* shop = rf::GameObject::create("Shop Manager")->addComponent<ShopManager>();
  shop->ShopEnableDisable();
  EXPECT_TRUE(gm->shopPanel->activeSelf());
  shop->ShopEnableDisable();
  EXPECT_FALSE(gm->shopPanel->activeSelf());

  gm->settingsWindow = rf::GameObject::create("Settings Window");
  gm->settingsWindow->setActive(false);
  gm->levelManager = rf::GameObject::create("Level")->addComponent<LevelManager>();
  gm->levelManager->tutorial = rf::GameObject::create("Tutorial");
  // DesktopKeys is a component of its own, so it keeps running on the object whose GameManager is
  // disabled.
  gm->gameObject()->addComponent<DesktopKeys>();
  engine.frame();
  auto tap = [&](rf::Key k) {  // a fresh press on the next frame
    input.beginFrame();
    // The key stays down after each tap, so it has to be released first for the next press to
    // count as new.
    input.releaseKey(k);
    input.pressKey(k);
    engine.frame();
  };
  tap(rf::Key::Escape);
  EXPECT_TRUE(gm->settingsWindow->activeSelf());
  EXPECT_FALSE(gm->levelManager->tutorial->activeSelf()) << "settingsOn hides the hint";
  tap(rf::Key::Escape);
  EXPECT_FALSE(gm->settingsWindow->activeSelf());
  EXPECT_TRUE(gm->levelManager->tutorial->activeSelf());

  // With the shop open, Esc closes it and opens nothing under it.
  gm->shopPanel->setActive(true);
  tap(rf::Key::Escape);
  EXPECT_FALSE(gm->shopPanel->activeSelf());
  EXPECT_FALSE(gm->settingsWindow->activeSelf()) << "settings do not open under the shop";
  tap(rf::Key::Escape);
  EXPECT_TRUE(gm->settingsWindow->activeSelf()) << "the next Esc opens them";
  // Closes the settings again, so the win case below starts with the window hidden.
  tap(rf::Key::Escape);

  gm->isWin = true;  // the win hid the hint; Esc must not bring it back
  gm->levelManager->tutorial->setActive(false);
  tap(rf::Key::Escape);
  EXPECT_FALSE(gm->settingsWindow->activeSelf());
  EXPECT_FALSE(gm->levelManager->tutorial->activeSelf());

  tap(rf::Key::F3);
  EXPECT_TRUE(rf::debug::enabled()) << "F3 works during a win too";
  // The second press also leaves debug drawing off for later tests, since the fixture does not
  // reset it.
  tap(rf::Key::F3);
  EXPECT_FALSE(rf::debug::enabled());
}

struct Solo : Singleton<Solo> {};
struct Keeper : SingletonPersistent<Keeper> {};

TEST_F(GameUiTest, SingletonBases) {
  // Asked before any Solo exists, so this null must not be remembered: the same call has to find
  // the first object below.
  EXPECT_EQ(Solo::Instance(), nullptr) << "never creates one";
  auto* a = rf::GameObject::create("a")->addComponent<Solo>();
  auto* b = rf::GameObject::create("b")->addComponent<Solo>();
  // The plain base lets both copies live and keeps the first as the instance. The persistent base
  // further down destroys the later one instead.
  EXPECT_EQ(Solo::Instance(), a);
  rf::destroy(a->gameObject());
  engine.frame();
  EXPECT_EQ(Solo::Instance(), b) << "a destroyed instance is looked up again";

  auto* first = rf::GameObject::create("first")->addComponent<Keeper>();
  rf::Ref<rf::GameObject> second(rf::GameObject::create("second"));
  second->addComponent<Keeper>();
  engine.frame();
  EXPECT_EQ(Keeper::Instance.get(), first);
  EXPECT_FALSE(second) << "a later copy destroys its whole object";
  // The surviving object is moved to the persistent scene, out of the scene it was created in.
  EXPECT_EQ(first->gameObject()->scene(), &engine.scenes().persistentScene());
}

}  // namespace

namespace {

TEST(TutorialHandDrag, PressLiftSlamLetGoFade) {
  struct Row {
    float u, up, scale, alpha;
  } rows[] = {{0, 0, 1, 1},          {0.15f, 0, 0.85f, 1}, {0.35f, 1.2f, 0.85f, 1}, {0.55f, 2.4f, 0.85f, 1},
              {0.60f, 1.2f, 0.85f, 1}, {0.70f, 0, 0.925f, 1}, {0.85f, 0, 1, 0.5f},    {0.99f, 0, 1, 0}};
  for (const Row& r : rows) {
    const auto p = tutorialHandDrag::poseAt(r.u, 2.4f);
    EXPECT_NEAR(p.up, r.up, 1e-4f) << r.u;
    EXPECT_NEAR(p.scale, r.scale, 1e-4f) << r.u;
    EXPECT_NEAR(p.alpha, r.alpha, 1e-4f) << r.u;
  }
}

// The first levels as the game plays them.
struct FirstLevels : e2e::LevelRun, ::testing::Test {
  // Counts frames as GameUiTest::seconds does, but steps them through the level run's own frame
  // call.
  void run(double s) {
    e2e::Watch w;
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) frame(w);
  }
};

TEST_F(FirstLevels, LevelOneShowsTheDragHintUntilTheFirstTouchOnTheWorld) {
  open(1);
  GameManager& gm = *GameManager::instance;
  rf::GameObject* hint = rf::GameObject::find("Tutorial");
  ASSERT_TRUE(hint && gm.levelManager && gm.levelManager->tutorial.get() == hint);
  rf::GameObject* hand = rf::GameObject::find("Tutorial/Hand");
  ASSERT_TRUE(hand);
  rf::Camera* cam = rf::Camera::main();
  // Both heights are in screen pixels. The chest position is taken once, before the frames run,
  // and stays the fixed baseline.
  const float chest =
      cam->worldToScreenPoint(puppets[0]->muscle(rf::humanoid::Chest).body->position()).y;
  float highest = 0;
  // 160 frames are about 2.7 s. The hand rises and falls over its cycle, so the highest point is
  // kept rather than the last one.
  for (int i = 0; i < 160; ++i) {
    engine.frame();
    highest = std::max(highest, hand->getComponent<rf::RectTransform>()->position().y - chest);
  }
  EXPECT_GT(highest, 150.0f) << "the finger drags the dummy up the screen";

  // A tap on the settings button is not a touch on the world: the hint comes back when
  // the settings close. A touch on the dummy ends it, for good.
  play("level001",
       "- { t: 0.1, down: [0.89, 0.927] }\n- { t: 0.2, up: true }\n"
       "- { t: 0.8, down: [0.5, 0.33] }\n- { t: 1.0, up: true }\n");
  // Stops between the two scripted touches: the tap at 0.1 to 0.2 s is done and the touch at 0.8 s
  // is still to come. The later 0.6 s carries the script through that one.
  run(0.4);
  ASSERT_TRUE(gm.settingsWindow->activeSelf()) << "the tap opened the settings";
  EXPECT_FALSE(hint->activeSelf());
  gm.settingsWindow->setActive(false);
  gm.settingsOff();
  EXPECT_TRUE(hint->activeSelf());
  run(0.6);
  EXPECT_FALSE(hint->activeSelf()) << "the first touch on the world hides it";
  // The same on and off pair brought the hint back earlier, so only the touch in between can
  // account for the different result.
  gm.settingsOn();
  gm.settingsOff();
  EXPECT_FALSE(hint->activeSelf()) << "closing the settings does not bring it back";
}

TEST_F(FirstLevels, LevelTwoSaysBothMustBreak) {
  open(2);
  rf::GameObject* caption = rf::GameObject::find("Tutorial/Caption");
  ASSERT_TRUE(caption);
  EXPECT_NE(caption->getComponent<rf::Text>()->text.find("BOTH"), std::string::npos);
  EXPECT_FALSE(caption->getComponent<rf::Text>()->raycastTarget) << "touches go through to the dummies";
  // The level's tutorial field must hold the caption's parent, since hiding that object is what
  // takes the caption down with it.
  EXPECT_EQ(GameManager::instance->levelManager->tutorial.get(), caption->transform().parent()->gameObject());
  run(0.5);
  // Checked through the hierarchy, because the caption would still count as active by itself if
  // only its parent were hidden.
  EXPECT_TRUE(caption->activeInHierarchy()) << "it stays up until the win";
}

}  // namespace
