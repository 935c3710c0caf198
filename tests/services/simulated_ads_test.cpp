// The simulated mediation network and the overlay that draws its test ads.
#include <thread>

#include "engine/app/options.h"
#include "engine/platform/collector_server.h"
#include "game/game_app.h"
#include "engine/ui/text.h"
#include "services/connectivity.h"
#include "services/services_fixture.h"
#include "services/test_ads_overlay.h"

namespace {

struct SimulatedAdsTest : services::ServicesFixture {
  rf::SimulatedAdMediation net{[] {
    rf::SimulatedAdMediation::Settings s;
    s.latencySeconds = 0.5;
    s.closeAfterSeconds = -1;  // the player closes
    s.networks = {"Unity Ads"};
    return s;
  }()};
  TestAdsOverlay* overlay = nullptr;
  rf::GameObject *banner = nullptr, *full = nullptr, *debugger = nullptr;
  SimulatedAdsTest() {
    rf::AdMediation::setCurrent(&net);
    make<servicescall>("Relay");
    make<AdsManager>("Ads");
    overlay = make<TestAdsOverlay>("Overlay");
    auto child = [&](const char* n) {
      auto* g = rf::GameObject::create(n, &overlay->transform());
      g->setActive(false);
      return g;
    };
    banner = child("Banner");
    full = child("Full Screen");
    debugger = child("Debugger");
    overlay->banner = banner;
    overlay->fullScreen = full;
    overlay->debugger = debugger;
    for (int i = 0; i < 3; ++i) {
      overlay->debuggerUnits.push_back(rf::GameObject::create("Unit", &debugger->transform())->addComponent<rf::Text>());
      overlay->debuggerStates.push_back(rf::GameObject::create("State", &debugger->transform())->addComponent<rf::Text>());
    }
  }
  ~SimulatedAdsTest() override { CheckInternetZo::Instance = nullptr; }
};

TEST_F(SimulatedAdsTest, BannerAndInterstitialArriveAfterTheLatencyAndTheAdHoldsTheGameUntilClosed) {
  seconds(1.2);  // SDK initialised after 0.5 s, the ads loaded 0.5 s later
  ASSERT_TRUE(AdsManager::Insatance->isBannerAdLoaded);
  AdsManager::Insatance->ShowBanner();
  engine.runFrames(1);
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_TRUE(net.isInterstitialReady(""));

  AdsManager::Insatance->TimeDuration = 5;
  AdsManager::Insatance->ShowInt();
  engine.runFrames(1);
  EXPECT_TRUE(full->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 0);
  EXPECT_EQ(attribution.records.back().unit, "INTER_" + AdsManager::Insatance->InterstitialAdUnitId);
  seconds(2);
  EXPECT_TRUE(full->activeSelf());  // it waits for the player
  overlay->Close();
  engine.runFrames(1);
  EXPECT_FALSE(full->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 1);
  EXPECT_EQ(AdsManager::Insatance->TimeDuration, 0);  // dismissed: the clock starts again
  EXPECT_FALSE(AdsManager::isInterstialAdPresent);    // the resume after the ad was its own
}

// Game time stands still while a test ad waits for the player and comes back after it as
// the game would have it without the ad: slow motion stays slow, the gate's online test
// during the ad gives back normal time, and a gate that found the device offline
// meanwhile keeps the game frozen behind its panel.
TEST_F(SimulatedAdsTest, GameTimeWaitsForTheAdAndComesBackAsTheGameWouldHaveIt) {
  rf::GameObject* offlinePanel = rf::GameObject::create("No Internet");
  offlinePanel->setActive(false);
  auto* gate = make<CheckInternetZo>("Gate");
  gate->PanelToShow = offlinePanel;
  seconds(1.2);  // the gate tests at 5 s, then every 10 s
  auto showAd = [&] {
    AdsManager::Insatance->TimeDuration = 5;
    AdsManager::Insatance->ShowInt();
    engine.runFrames(1);
    ASSERT_TRUE(full->activeSelf());
  };
  auto closeAd = [&] {
    overlay->Close();
    engine.runFrames(1);
    ASSERT_FALSE(full->activeSelf());
  };

  rf::Time::setTimeScale(0.25f);  // a slow-motion moment when the ad comes
  showAd();
  seconds(1.5);
  EXPECT_EQ(rf::Time::timeScale(), 0);
  closeAd();
  EXPECT_EQ(rf::Time::timeScale(), 0.25f);

  seconds(1);  // the next ad loads; the game is still in slow motion
  showAd();
  seconds(3);  // the gate's online test at 5 s
  EXPECT_EQ(rf::Time::timeScale(), 0) << "the online test does not start the game behind the ad";
  closeAd();
  EXPECT_EQ(rf::Time::timeScale(), 1) << "as the online test left it";

  seconds(1);
  showAd();
  reach.setOnline(false);
  seconds(9.5);  // the test at 15 s finds the device offline behind the ad
  ASSERT_TRUE(offlinePanel->activeSelf());
  closeAd();
  engine.runFrames(1);
  EXPECT_EQ(rf::Time::timeScale(), 0) << "the no-internet panel holds the game";
  reach.setOnline(true);
  gate->Retry();
  seconds(0.2);
  EXPECT_EQ(rf::Time::timeScale(), 1);
}

TEST_F(SimulatedAdsTest, NoFillFailsTheLoadsWithTheConfiguredCodeAndTheFrontRetries) {
  net.settings().fillRate = 0;
  net.settings().errorCode = 204;
  seconds(1.2);
  EXPECT_FALSE(AdsManager::Insatance->isBannerAdLoaded);
  EXPECT_EQ(AdsManager::Insatance->interstitialRetryAttempt, 1);
  seconds(2.6);  // the retry after 2 s fails again after its latency
  EXPECT_EQ(AdsManager::Insatance->interstitialRetryAttempt, 2);
}

TEST_F(SimulatedAdsTest, OfflineNothingLoadsAndTheFrontRetriesUntilTheNetworkIsBack) {
  reach.setOnline(false);
  int code = 0;
  seconds(0.6);  // the SDK initialises offline too
  auto failed = net.listeners.interstitialLoadFailed;
  net.listeners.interstitialLoadFailed = [&](const std::string& u, int c) {
    code = c;
    failed(u, c);
  };
  seconds(0.6);
  EXPECT_FALSE(AdsManager::Insatance->isBannerAdLoaded);
  EXPECT_EQ(code, -1009);
  EXPECT_EQ(AdsManager::Insatance->interstitialRetryAttempt, 1);
  reach.setOnline(true);
  seconds(2.6);  // the retry after 2 s loads
  EXPECT_TRUE(net.isInterstitialReady(""));
  EXPECT_EQ(AdsManager::Insatance->interstitialRetryAttempt, 0);
}

TEST_F(SimulatedAdsTest, TheDebuggerListsEveryUnitWithItsState) {
  seconds(1.2);
  net.showMediationDebugger();
  engine.runFrames(1);
  EXPECT_TRUE(debugger->activeSelf());
  const std::string interUnit = AdsManager::Insatance->InterstitialAdUnitId;
  EXPECT_EQ(overlay->debuggerUnits[1]->text, interUnit.empty() ? "no unit id" : interUnit);
  EXPECT_EQ(overlay->debuggerStates[0]->text, "loaded");
  EXPECT_EQ(overlay->debuggerStates[1]->text, "ready");
  const rf::Color ready = overlay->debuggerStates[1]->color;
  AdsManager::Insatance->ShowBanner();
  AdsManager::Insatance->TimeDuration = 5;
  AdsManager::Insatance->ShowInt();
  engine.runFrames(1);
  EXPECT_EQ(overlay->debuggerStates[0]->text, "shown");
  EXPECT_EQ(overlay->debuggerStates[1]->text, "showing");
  EXPECT_NE(overlay->debuggerStates[1]->color, ready);
  overlay->Close();
  engine.runFrames(1);
  EXPECT_EQ(overlay->debuggerStates[1]->text, "not ready");  // the next one is on its way
  overlay->CloseDebugger();
  engine.runFrames(1);
  EXPECT_FALSE(debugger->activeSelf());
}

TEST(DesktopRemoteConfigHttp, FetchesFromTheLoopbackServerAndFailsWhenItIsGone) {
  services::TempDir tmp;
  rf::Engine engine;
  int port = 0;
  {
    rf::CollectorServer server(tmp.path / "c.sqlite", R"({"RateUs_Value": 12, "inter_frequencyValue": 40})");
    port = server.bind(0);
    std::thread t([&] { server.serve(); });
    rf::DesktopRemoteConfig config("http://127.0.0.1:" + std::to_string(port));
    bool done = false;
    config.fetch(0, [&] { done = true; });
    for (int i = 0; i < 300 && !done; ++i) {
      engine.runFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.stop();
    EXPECT_TRUE(done);
    EXPECT_EQ(config.lastFetchStatus(), rf::FetchStatus::Success);
    config.activate(nullptr);
    EXPECT_EQ(config.getDouble("inter_frequencyValue"), 40);
    t.join();
  }
  rf::DesktopRemoteConfig gone("http://127.0.0.1:" + std::to_string(port));
  bool done = false;
  gone.fetch(0, [&] { done = true; });
  for (int i = 0; i < 300 && !done; ++i) {
    engine.runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(gone.lastFetchStatus(), rf::FetchStatus::Failure);
  EXPECT_EQ(gone.getDouble("inter_frequencyValue"), 0);
}

}  // namespace

namespace {

// The game's set-up: in a window the player closes a test ad; headless, and in an
// autoplay run, which has nobody to close it, it closes at the next frame (an autoplay
// in a window stood still behind the first interstitial).
TEST(SimulatedAdsSetUp, OnlyAPlayerInAWindowIsLeftToCloseTheAd) {
  auto* net = dynamic_cast<rf::SimulatedAdMediation*>(&rf::AdMediation::current());
  ASSERT_NE(net, nullptr);
  const double before = net->settings().closeAfterSeconds;
  struct Case {
    bool headless, autoplay;
    double closeAfter;
  } cases[] = {{false, false, -1}, {false, true, 0}, {true, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    rf::Engine engine;
    engine.setHeadless(c.headless);
    rf::RunOptions opt;
    opt.headless = c.headless;
    opt.autoplay = c.autoplay;
    std::string error;
    ASSERT_TRUE(game::appHooks().setup(engine, opt, error)) << error;
    EXPECT_EQ(net->settings().closeAfterSeconds, c.closeAfter) << c.headless << c.autoplay;
    rf::Reachability::setCurrent(nullptr);
  }
  net->settings().closeAfterSeconds = before;
}

}  // namespace
