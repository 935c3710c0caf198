// The test ads in the Gameplay interface, drawn offscreen on a portrait phone screen: the
// banner keeps its strip at the bottom free of every game control, the mediation debugger
// and a full-screen test ad show no trace of the SDK key, and game time waits for the
// player's close. With RAGFLING_SHOT_DIR set the pictures are also written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/io/file_error.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/platform/ad_mediation.h"
#include "engine/platform/analytics.h"
#include "engine/platform/deployment.h"
#include "engine/platform/progression_analytics.h"
#include "engine/platform/reachability.h"
#include "engine/platform/remote_config.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/register_types.h"
#include "services/ad_panels.h"
#include "services/ads_manager.h"
#include "services/connectivity.h"
#include "services/data_vu.h"
#include "services/servicescall.h"
#include "services/temp_dir.h"
#include "support/offscreen_gl.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct AdPictures : ::testing::Test {
  services::TempDir dir;
  rf::test::OffscreenGl gl;
  std::optional<rf::SimulatedAdMediation> network;

  // The simulated ad network, its full-screen ads up until the player closes them.
  void useTestNetwork() {
    rf::SimulatedAdMediation::Settings s;
    s.closeAfterSeconds = -1;
    network.emplace(s);
    rf::AdMediation::setCurrent(&*network);
  }
  rf::RecordingAnalytics analytics;
  rf::RecordingAttribution attribution;
  rf::RecordingProgressionAnalytics progression;
  rf::ScriptedRemoteConfig config;
  rf::FixedReachability online;

  void SetUp() override {
    if (!gl.open(kWidth, kHeight, {false, 1024})) GTEST_SKIP() << "no offscreen GL on this machine";
    rf::setDataDir(dir.path);
    rf::Prefs::open(dir.path);
    rf::Analytics::setCurrent(&analytics);
    rf::Attribution::setCurrent(&attribution);
    rf::ProgressionAnalytics::setCurrent(&progression);
    rf::RemoteConfig::setCurrent(&config);
    rf::Reachability::setCurrent(&online);
  }
  void TearDown() override {
    rf::AdMediation::setCurrent(nullptr);
    rf::DeploymentSettings::setCurrent(nullptr);
    rf::Analytics::setCurrent(nullptr);
    rf::Attribution::setCurrent(nullptr);
    rf::ProgressionAnalytics::setCurrent(nullptr);
    rf::RemoteConfig::setCurrent(nullptr);
    rf::Reachability::setCurrent(nullptr);
    servicescall::rateUs_Value = servicescall::inter_frequencyValue = 0;
    servicescall::servicesInitialized = false;
    AdsManager::BannerAdShowon = false;
    AdsManager::isInterstialAdPresent = true;
    CheckInternetZo::Instance = nullptr;
    rf::Prefs::close();
    rf::setDataDir({});
    gl.close();
  }

  rf::Image picture(const std::string& name) { return gl.readFrame(name); }
  // An element of the interface by its path under the canvas, shown or not.
  static rf::GameObject* ui(const char* path) {
    rf::GameObject* canvas = rf::GameObject::find("GameManager/Canvas");
    rf::Transform* t = canvas ? canvas->transform().find(path) : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  static bool shown(const char* path) {
    rf::GameObject* o = ui(path);
    return o && o->activeInHierarchy();
  }
  static void click(const char* path) {
    rf::GameObject* o = ui(path);
    if (rf::Button* b = o ? o->getComponent<rf::Button>() : nullptr) b->click();
  }
  // Every text the interface holds right now, shown or not.
  static std::string allText() {
    std::string all;
    for (rf::Text* t : rf::GameObject::find("GameManager/Canvas")->getComponentsInChildren<rf::Text>(true))
      all += t->text + "\n";
    return all;
  }

  // The Gameplay scene after its first second: the SDK has initialised (0.5 s) and the
  // ads have loaded (0.5 s later); the banner is up. False when it could not be set up.
  static bool startGameplay(rf::Engine& engine) {
    rf::installSystems(engine);
    game::registerTypes();
    std::vector<rf::FileError> errors;
    EXPECT_TRUE(rf::useSceneFiles(engine.scenes(), errors)) << rf::formatErrors(errors);
    if (!errors.empty() || !engine.scenes().loadNow("Gameplay")) return false;
    engine.runFrames(75);
    AdsManager* front = AdsManager::Insatance.get();
    EXPECT_TRUE(front && front->isBannerAdLoaded);
    if (!front || !front->isBannerAdLoaded) return false;
    front->ShowBanner();
    engine.frame();
    return shown("Test Ads/Banner");
  }

  struct Shots {
    rf::Image banner, debugger, interstitial;
  };
  // The Gameplay scene with `key` as the SDK key, the test network filled and waiting for
  // the player's close; the banner, the debugger and an interstitial drawn in turn.
  Shots play(const std::string& key) {
    rf::DeploymentSettings settings;
    settings.mediationSdkKey = key;
    settings.interstitialUnit = "0123456789abcdef";
    settings.bannerUnit = "fedcba9876543210";
    settings.appOpenUnit = "00112233445566ff";
    rf::DeploymentSettings::setCurrent(&settings);
    useTestNetwork();

    Shots shots;
    rf::Engine engine;
    EXPECT_TRUE(startGameplay(engine));
    AdsManager* front = AdsManager::Insatance.get();
    if (!front) return shots;
    EXPECT_EQ(front->MediationSdkKey, key) << "the front has the key";
    shots.banner = picture("");

    click("Settings Button");
    click("Settings Window/Card/Ad Settings");
    engine.frame();
    EXPECT_TRUE(shown("Test Ads/Debugger"));
    EXPECT_NE(allText().find("0123456789abcdef"), std::string::npos) << "the debugger lists the units";
    EXPECT_EQ(allText().find(key.substr(0, 12)), std::string::npos) << allText();
    shots.debugger = picture("mediation-debugger.png");
    click("Test Ads/Debugger/Close Button");
    click("Settings Window/Card/Close Button");

    front->TimeDuration = 100;
    front->ShowInt();
    engine.frame();
    EXPECT_TRUE(shown("Test Ads/Full Screen"));
    EXPECT_EQ(rf::Time::timeScale(), 0);
    EXPECT_EQ(allText().find(key.substr(0, 12)), std::string::npos) << allText();
    shots.interstitial = picture("test-interstitial.png");
    click("Test Ads/Full Screen/Close Button");
    engine.frame();
    EXPECT_EQ(rf::Time::timeScale(), 1);
    EXPECT_FALSE(shown("Test Ads/Full Screen"));

    // Scene objects go with the engine; the statics they set stay for the next run.
    servicescall::servicesInitialized = false;
    AdsManager::BannerAdShowon = false;
    AdsManager::isInterstialAdPresent = true;
    CheckInternetZo::Instance = nullptr;
    rf::AdMediation::setCurrent(nullptr);
    rf::DeploymentSettings::setCurrent(nullptr);
    return shots;
  }
};

// Whatever panel is open, no button of the game lies in the banner's strip.
TEST_F(AdPictures, TheBannerStripIsFreeOfGameControls) {
  useTestNetwork();
  rf::Engine engine;
  ASSERT_TRUE(startGameplay(engine));
  picture("test-banner.png");
  const rf::Rect banner = ui("Test Ads/Banner")->getComponent<rf::RectTransform>()->screenRect();
  EXPECT_GT(banner.height, 40) << "a phone banner's height";
  EXPECT_EQ(banner.y, 0);

  rf::GameObject* testAds = ui("Test Ads");
  for (const char* panel : {"", "Settings Window", "Shop Panel", "Rate Us", "No Internet", "Complete Panel", "Reward Panel"}) {
    rf::GameObject* p = *panel ? ui(panel) : nullptr;
    if (p) p->setActive(true);
    engine.frame();
    int buttons = 0;
    for (rf::Button* b : rf::GameObject::find("GameManager/Canvas")->getComponentsInChildren<rf::Button>()) {
      if (b->gameObject()->transform().isChildOf(&testAds->transform())) continue;
      ++buttons;
      const rf::Rect r = b->gameObject()->getComponent<rf::RectTransform>()->screenRect();
      EXPECT_GE(r.y, banner.y + banner.height) << b->gameObject()->name() << " with " << (*panel ? panel : "no panel");
    }
    EXPECT_GT(buttons, 0) << panel;
    if (p) p->setActive(false);
  }
  AdsManager::BannerAdShowon = false;
  servicescall::servicesInitialized = false;
  CheckInternetZo::Instance = nullptr;
}

// What the interface shows: every element's path, whether it is shown, and its text.
std::string visibleState() {
  std::string all;
  for (rf::Transform* t : rf::GameObject::find("GameManager/Canvas")->getComponentsInChildren<rf::Transform>(true)) {
    rf::GameObject* o = t->gameObject();
    all += o->name() + (o->activeInHierarchy() ? " on" : " off");
    if (rf::Text* text = o->getComponent<rf::Text>()) all += " " + text->text;
    all += "\n";
  }
  return all;
}

// The developer's rewarded-ad panel: A opens it, each rewarded button (tapped where it is
// drawn) stores its own ad type and changes nothing else on screen, Back closes it.
TEST_F(AdPictures, TheRewardPanelStoresTheAdTypeAndNothingElse) {
  useTestNetwork();
  rf::Engine engine;
  ASSERT_TRUE(startGameplay(engine));
  ASSERT_TRUE(RewardedAdsController::Instance) << "the scene holds the rewarded controller";
  rf::InputSystem& input = engine.system<rf::InputSystem>();
  auto key = [&](rf::Key k) {
    input.queueKeyDown(k);
    engine.frame();
    input.queueKeyUp(k);
    engine.frame();
  };
  auto tap = [&](const char* path) {
    const rf::Rect r = ui(path)->getComponent<rf::RectTransform>()->screenRect();
    const glm::vec2 at(r.x + r.width / 2, r.y + r.height / 2);
    input.queuePointerDown(at);
    engine.frame();
    input.queuePointerUp(at);
    engine.frame();
  };

  EXPECT_FALSE(shown("Reward Panel"));
  key(rf::Key::A);
  ASSERT_TRUE(shown("Reward Panel"));
  EXPECT_EQ(RewardPanel::Instance.get(), ui("Reward Panel")->getComponent<RewardPanel>());
  picture("reward-panel.png");

  const std::string before = visibleState();
  const size_t events = analytics.events.size();
  for (int type : {2, 1, 3}) {
    const std::string button = "Reward Panel/Card/Reward " + std::to_string(type);
    tap(button.c_str());
    EXPECT_EQ(Data_Vu::AdType, type) << button;
    EXPECT_EQ(visibleState(), before) << button;
    EXPECT_EQ(rf::Time::timeScale(), 1) << button;
  }
  EXPECT_EQ(analytics.events.size(), events) << "a rewarded button sends nothing";

  tap("Reward Panel/Card/Debugger Button");
  EXPECT_TRUE(shown("Test Ads/Debugger"));
  click("Test Ads/Debugger/Close Button");
  engine.frame();
  EXPECT_FALSE(shown("Test Ads/Debugger"));
  EXPECT_TRUE(shown("Reward Panel")) << "the debugger closes back onto the panel";
  tap("Reward Panel/Card/Back Button");
  EXPECT_FALSE(shown("Reward Panel"));
  EXPECT_EQ(Data_Vu::AdType, 3) << "closing keeps the last type";
  key(rf::Key::A);
  EXPECT_TRUE(shown("Reward Panel"));
  key(rf::Key::A);
  EXPECT_FALSE(shown("Reward Panel")) << "A closes it as well";

  Data_Vu::AdType = 0;
  RewardPanel::Instance = nullptr;
  RewardedAdsController::Instance = nullptr;
  AdsManager::BannerAdShowon = false;
  servicescall::servicesInitialized = false;
  CheckInternetZo::Instance = nullptr;
}

TEST_F(AdPictures, TheKeyLeavesNoTraceOnScreen) {
  const Shots a = play("Zk3-" + std::string(80, 'q') + "_x");
  const Shots b = play("Ab7_" + std::string(80, 'w') + "-y");
  // Another key of the same form draws the very same pixels.
  EXPECT_TRUE(a.banner.rgba == b.banner.rgba);
  EXPECT_TRUE(a.debugger.rgba == b.debugger.rgba);
  EXPECT_TRUE(a.interstitial.rgba == b.interstitial.rgba);
}

}  // namespace
