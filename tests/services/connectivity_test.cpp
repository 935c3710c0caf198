// The connectivity watchers, the ping behaviour and the network-settings command.
#include "services/connectivity.h"

#include <fstream>
#include <thread>

#include "engine/platform/deployment.h"
#include "services/services_fixture.h"

namespace {

// The panel starts hidden, so a visible panel is the watcher's doing. The destructor clears the
// static Instance, which would otherwise carry over into the next test.
struct ConnectivityTest : services::ServicesFixture {
  rf::GameObject* panel = rf::GameObject::create("No Internet");
  ConnectivityTest() { panel->setActive(false); }
  ~ConnectivityTest() override { CheckInternetZo::Instance = nullptr; }
  // The panel is assigned before the test runs a frame, so the watcher's first check already has
  // it.
  template <class W>
  W* watcher() {
    auto* w = make<W>("Watcher");
    w->PanelToShow = panel;
    return w;
  }
};

TEST_F(ConnectivityTest, OfflineFromLaunchShowsThePanelFiveSecondsAfterTheFirstFrameAndFreezesTime) {
  reach.setOnline(false);
  auto* w = watcher<CheckInternetZo>();
  engine.runFrames(1);  // first frame
  seconds(4.9);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 1);
  // 4.9 + 0.15 = 5.05 s, just past the five-second first test.
  seconds(0.15);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 0);
  // An offline result ends the test cycle, so recovery needs a Retry.
  EXPECT_FALSE(w->Running);
  EXPECT_EQ(w->CurrentConnection, InternetConnection::NotConnected);

  // Retry while still offline: the panel stays and time stays frozen.
  w->Retry();
  EXPECT_TRUE(w->retryClicked);
  // Time scale is 0 here, so the retry has to wait in real time; on game time a frozen game could
  // never come back.
  seconds(0.2);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 0);

  // Back online: the retry clears the panel and gives time back.
  reach.setOnline(true);
  w->Retry();
  seconds(0.2);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 1);
  EXPECT_EQ(w->CurrentConnection, InternetConnection::Connected);
  EXPECT_FALSE(w->retryClicked);
}

TEST_F(ConnectivityTest, ASecondQuickRetryStartsNothing) {
  reach.setOnline(false);
  auto* w = watcher<CheckInternetZo>();
  engine.runFrames(1);
  seconds(5.1);
  ASSERT_FALSE(w->Running);
  reach.setOnline(true);
  w->Retry();
  // Running is set inside Retry itself, before any frame passes, which is how the second press can
  // see it.
  EXPECT_TRUE(w->Running);
  w->Retry();  // finds Running set
  // The count is taken after both presses. A second cycle would show up as two queries after 0.2 s
  // and four after another 10 s.
  const int before = reach.queries;
  seconds(0.2);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(reach.queries - before, 1) << "one test, not one per press";
  seconds(10);
  EXPECT_EQ(reach.queries - before, 2) << "and one cycle that goes on every 10 s";
}

TEST_F(ConnectivityTest, GoingOfflineIsNoticedAtTheNextTenSecondTestAndSlowMotionIsRestored) {
  watcher<CheckInternetZo>();
  engine.runFrames(1);
  seconds(5.1);
  rf::Time::setTimeScale(0.25f);
  reach.setOnline(false);
  // The first test ran at 5 s and the next is due at 15 s: 5.1 + 9.8 = 14.9 s is too early and
  // 15.2 s is past it. At time scale 0.25 this also shows that the interval is real time, since
  // only about 2.5 s of game time go by.
  seconds(9.8);
  EXPECT_FALSE(panel->activeSelf());
  seconds(0.3);
  EXPECT_TRUE(panel->activeSelf());
  reach.setOnline(true);
}

TEST_F(ConnectivityTest, CheckInternetRetryOpensTheSettingsEveryTimeButChecksOnce) {
  reach.setOnline(false);
  auto* w = watcher<CheckInternet>();
  engine.runFrames(1);
  seconds(5.1);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(rf::Time::timeScale(), 1);  // this watcher never freezes time
  reach.setOnline(true);
  w->Retry();
  w->Retry();
  // The second press opens the settings again although the first retry's check has not finished
  // yet.
  EXPECT_EQ(netSettings.opened, 2);
  seconds(0.2);
  EXPECT_FALSE(panel->activeSelf());
}

// The round trip must be under 120 ms, so 119 passes and 120 fails; a ping that is never answered
// fails once its budget runs out.
TEST_F(ConnectivityTest, PingResultByRoundTripAndBudget) {
  struct Case {
    int answerMs;      // -1: never answers
    bool expected;
  } cases[] = {{119, true}, {120, false}, {-1, false}};
  for (const auto& c : cases) {
    auto* p = make<CheckInternetPing_Vu>("Ping");
    int calls = 0;
    // Starts as true so that the failing cases prove the callback wrote false; for the passing
    // case the call count is the proof.
    bool result = true;
    p->CheckInternetConnection([&](bool ok, const std::shared_ptr<rf::PingRequest>&) {
      ++calls;
      result = ok;
    });
    // A second call while this one runs returns without its callback.
    p->CheckInternetConnection([&](bool, const std::shared_ptr<rf::PingRequest>&) { calls += 100; });
    ASSERT_FALSE(ping.requests.empty());
    EXPECT_EQ(ping.requests.back()->address(), rf::DeploymentSettings::current().pingAddress);
    seconds(0.2);
    if (c.answerMs >= 0) ping.requests.back()->answer(c.answerMs);
    seconds(1.2);
    // A callback from the refused second call would make this 101.
    EXPECT_EQ(calls, 1) << c.answerMs;
    EXPECT_EQ(result, c.expected) << c.answerMs;
    // Both fields are back at their idle values, so the component can take another request.
    EXPECT_FALSE(p->busy);
    EXPECT_EQ(p->tempTime, 0);
  }
}

// The budget is game time: while the game is frozen a slow answer still counts.
TEST_F(ConnectivityTest, ThePingBudgetStandsStillWithGameTime) {
  auto* p = make<CheckInternetPing_Vu>("Ping");
  int calls = 0;
  bool result = false;
  p->CheckInternetConnection([&](bool ok, const std::shared_ptr<rf::PingRequest>&) {
    ++calls;
    result = ok;
  });
  rf::Time::setTimeScale(0);
  // Longer than the 1.4 s in which the unanswered ping above fails, yet nothing is reported while
  // game time stands still.
  seconds(2);
  EXPECT_EQ(calls, 0);
  ping.requests.back()->answer(40);
  seconds(0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
}

TEST(DesktopPing, EchoToLoopbackAnswersOrReportsNoSocket) {
  rf::DesktopPing ping;
  auto r = ping.start("127.0.0.1");
  // Polls for at most 300 x 10 ms = 3 s, leaving as soon as the request is done.
  for (int i = 0; i < 300 && !r->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(r->isDone());
  // Unprivileged ICMP may be off on this machine (ping_group_range): then no time.
  EXPECT_GE(r->time(), -1);
  EXPECT_LT(r->time(), 1000);
}

TEST(NetworkSettingsCommand, RunsWithoutAShellSoShellTextIsJustAnArgument) {
  services::TempDir tmp;
  const auto marker = tmp.path / "ran";
  // With a shell, ";" would start a second command that makes the marker.
  EXPECT_TRUE(rf::DesktopNetworkSettings::spawn({"true", ";", "touch", marker.string()}));
  // spawn has already returned, so a stray touch is given time to make the marker before its
  // absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // A program that cannot be started has to be reported to the caller.
  EXPECT_FALSE(rf::DesktopNetworkSettings::spawn({"/no/such/program"}));
}

TEST(Deployment, SettingsFileErrorsNameTheLineAndTheKeyIsNeverShown) {
  services::TempDir tmp;
  const auto file = tmp.path / "deployment.yaml";
  const std::string key(85, 'k');
  { std::ofstream(file) << "banner_unit: 0123456789abcdef\nmediation_sdk_key: " << key << "\ninterstitial_unit: XYZ\ncolour: red\n"; }
  std::vector<std::string> errors;
  // The stream was closed at the end of its block above, so the whole file is on disk before it is
  // read.
  auto s = rf::DeploymentSettings::load(file, errors);
  // load() reports only the unknown key. Malformed ad values are accepted here and reported by
  // adSettingsErrors(), which still knows the line each came from.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("deployment.yaml:4: colour"), std::string::npos) << errors[0];
  auto adErrors = s.adSettingsErrors();
  ASSERT_EQ(adErrors.size(), 3u);  // key too short, interstitial malformed, app-open missing
  EXPECT_NE(adErrors[0].find(":2: mediation_sdk_key"), std::string::npos) << adErrors[0];
  EXPECT_NE(adErrors[1].find(":3: interstitial_unit"), std::string::npos) << adErrors[1];
  for (const auto& e : adErrors) EXPECT_EQ(e.find(key), std::string::npos) << e;
  // A valid entry is kept even though others in the same file are wrong.
  EXPECT_EQ(s.bannerUnit, "0123456789abcdef");
}

TEST(Deployment, TheEnvironmentOverridesTheFileAndIsNamedInItsErrors) {
  services::TempDir tmp;
  const auto file = tmp.path / "deployment.yaml";
  { std::ofstream(file) << "banner_unit: 0123456789abcdef\nping_address: 127.0.0.1\n"; }
  setenv("RAGFLING_BANNER_UNIT", "0123456789ABCDEF", 1);
  setenv("RAGFLING_NETWORK_SETTINGS_COMMAND", "nm-connection-editor --show wifi", 1);
  std::vector<std::string> errors;
  auto s = rf::DeploymentSettings::load(file, errors);
  // The variables are read during load(), so they are removed before the first check and cannot
  // reach later tests.
  unsetenv("RAGFLING_BANNER_UNIT");
  unsetenv("RAGFLING_NETWORK_SETTINGS_COMMAND");
  // The upper-case unit passes load() unchanged; its format is judged later, in
  // adSettingsErrors().
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(s.bannerUnit, "0123456789ABCDEF");
  EXPECT_EQ(s.pingAddress, "127.0.0.1");
  // The command is split at spaces into separate arguments, the form spawn() takes.
  EXPECT_EQ(s.networkSettingsCommand, (std::vector<std::string>{"nm-connection-editor", "--show", "wifi"}));
  bool named = false;
  // rfind at position 0 tests for a prefix: the error opens with the variable's name where a file
  // error has file and line.
  for (const auto& e : s.adSettingsErrors()) named |= e.rfind("RAGFLING_BANNER_UNIT: banner_unit:", 0) == 0;
  EXPECT_TRUE(named) << "upper-case hexadecimal is refused, with the variable it came from";
}

TEST(Deployment, TestAdNumbersOutOfRangeKeepTheirDefaults) {
  services::TempDir tmp;
  const auto file = tmp.path / "deployment.yaml";
  { std::ofstream(file) << "test_ads_fill_rate: 1.5\ntest_ads_latency: 2\ntest_ads_error_code: x\n"; }
  std::vector<std::string> errors;
  auto s = rf::DeploymentSettings::load(file, errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("deployment.yaml:1: test_ads_fill_rate"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("deployment.yaml:3: test_ads_error_code"), std::string::npos) << errors[1];
  EXPECT_EQ(s.testAdsFillRate, 1);
  EXPECT_EQ(s.testAdsLatency, 2);
  EXPECT_EQ(s.testAdsErrorCode, 204);
}

}  // namespace
