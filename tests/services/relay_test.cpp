// The analytics relay and the remote configuration it fetches.
#include <fstream>

#include "engine/platform/event_store.h"
#include "engine/platform/main_thread.h"
#include "services/services_fixture.h"

namespace {

using services::ServicesFixture;
using RelayTest = ServicesFixture;

// Follows the relay from creation to the numbers it publishes. It first asks the platform for its
// dependencies; a good answer lets events through and starts the remote fetch, whose result ends
// in two static numbers. The doubles answer at once unless a test clears answerAtOnce, which opens
// the gap between question and answer. The later tests drive the desktop config source directly:
// fetch, activate, then read, with engine frames delivering the callbacks.
TEST_F(RelayTest, AnEventBeforeTheDependencyCheckIsDroppedAndAfterItLogged) {
  analytics.answerAtOnce = false;
  auto* relay = make<servicescall>();
  EXPECT_EQ(servicescall::Instance.get(), relay);
  relay->Event("Start_Level_1");
  EXPECT_TRUE(analytics.events.empty());
  analytics.complete();
  relay->Event("Start_Level_1");
  // Only one name is here: the event refused before the check is gone for good, not held back and
  // sent later.
  EXPECT_EQ(analytics.names(), std::vector<std::string>{"Start_Level_1"});
  EXPECT_TRUE(analytics.collecting);
  EXPECT_EQ(analytics.appsCreated, 1);
  ASSERT_EQ(analytics.properties.size(), 1u);
  EXPECT_EQ(analytics.properties[0].second, "Google");
  EXPECT_EQ(config.lastCacheExpiration, 0);
}

// The same with the desktop platform: what the relay lets through lands in the queue.
TEST_F(RelayTest, TheDesktopPlatformStoresWhatTheRelayLetsThrough) {
  rf::DesktopAnalytics desktop(dir.path);
  rf::Analytics::setCurrent(&desktop);
  auto* relay = make<servicescall>();
  relay->Event("Start_Level_1");  // the check answers at the next frame
  engine.runFrames(1);
  ASSERT_TRUE(servicescall::servicesInitialized);
  relay->Event("Start_Level_1");
  // Logged on the platform itself, not through the relay. The string and the number keep their
  // JSON types in the stored parameters.
  desktop.logEvent("ad_impression", {{"ad_source", std::string("Unity Ads")}, {"value", 0.0125}});
  std::vector<std::string> stored;
  for (const auto& e : rf::EventStore(dir.path / rf::EventStore::kFileName).pending())
    stored.push_back(e.service + " " + e.name + " " + e.params);
  // The queue keeps the order of the calls. The user property comes first because the relay sets
  // it once the check succeeds, before the test sends its second event.
  EXPECT_EQ(stored, (std::vector<std::string>{
                        R"(analytics user_property {"name":"sign_up_method","value":"Google"})",
                        "analytics Start_Level_1 {}",
                        R"(analytics ad_impression {"ad_source":"Unity Ads","value":0.0125})",
                    }));
}

TEST_F(RelayTest, AnUnavailablePlatformLeavesTheRelayOffAndFetchesNothing) {
  // Must be set before the relay exists, because the relay asks for the status while it starts up.
  analytics.status = rf::DependencyStatus::UnavailableMissing;
  auto* relay = make<servicescall>();
  relay->Event("Start_Level_1");
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_EQ(relay->dependencyStatus, rf::DependencyStatus::UnavailableMissing);
  EXPECT_EQ(config.fetches, 0);
}

TEST_F(RelayTest, ConfiguredNumbersByFetchOutcome) {
  struct Case {
    const char* what;
    std::string body;
    rf::FetchFailureReason failure;
    double rateUs, interval;
  } cases[] = {
      {"a failed fetch leaves 0 and 0 although 20 and 0 are registered", "", rf::FetchFailureReason::Error, 0, 0},
      {"a config lacking RateUs_Value yields its default 20", R"({"inter_frequencyValue": 45})", rf::FetchFailureReason::None, 20, 45},
      {"both fetched", R"({"RateUs_Value": 7, "inter_frequencyValue": 12.5})", rf::FetchFailureReason::None, 7, 12.5},
      {"an unreadable body is a failure", "{not json", rf::FetchFailureReason::None, 0, 0},
  };
  for (const auto& c : cases) {
    // The numbers are static and survive from row to row; without the reset the last row would
    // start from 7 and 12.5 instead of 0.
    resetStatics();
    rf::ScriptedRemoteConfig fresh;
    fresh.body = c.body;
    fresh.failure = c.failure;
    rf::RemoteConfig::setCurrent(&fresh);
    make<servicescall>();
    // In the second row the body holds only the interval, so 45 is fetched while RateUs_Value
    // falls back to its registered 20.
    EXPECT_EQ(servicescall::rateUs_Value, c.rateUs) << c.what;
    EXPECT_EQ(servicescall::inter_frequencyValue, c.interval) << c.what;
  }
}

TEST_F(RelayTest, APendingFetchLeavesZerosUntilItCompletes) {
  config.answerAtOnce = false;
  config.body = R"({"RateUs_Value": 5})";
  make<servicescall>();
  EXPECT_EQ(servicescall::rateUs_Value, 0);
  config.completeFetch();
  EXPECT_EQ(servicescall::rateUs_Value, 5);
}

TEST_F(RelayTest, ASecondRelayReplacesTheInstanceAndRunsStartUpAgain) {
  auto* first = make<servicescall>();
  auto* second = make<servicescall>("Second");
  EXPECT_NE(first, second);
  EXPECT_EQ(servicescall::Instance.get(), second);
  EXPECT_EQ(config.fetches, 2);
}

TEST_F(RelayTest, AttributionRecordNamesTheUnitByFormatAndId) {
  auto r = AttributionCustomEvent::revenueRecord({"abc", "INTER", "Unity Ads", 0.5});
  EXPECT_EQ(r.source, "applovin_max_sdk");
  EXPECT_EQ(r.currency, "USD");
  // Format first, then id, joined by an underscore: INTER and abc give INTER_abc, although the id
  // is the first field passed in.
  EXPECT_EQ(r.unit, "INTER_abc");
  EXPECT_EQ(r.network, "Unity Ads");
  EXPECT_EQ(r.revenue, 0.5);
}

TEST(DesktopRemoteConfig, ReadsAFileSourceAndFailsOnAMissingOne) {
  services::TempDir tmp;
  const auto file = tmp.path / "c.json";
  { std::ofstream(file) << R"({"RateUs_Value": 9})"; }
  rf::Engine engine;
  rf::DesktopRemoteConfig good("file:" + file.string());
  bool done = false;
  // The file lacks this key, so the 3 read after activation can come only from the defaults, while
  // the 9 comes from the file.
  good.setDefaults({{"inter_frequencyValue", 3}}, nullptr);
  good.fetch(0, [&] { done = true; });
  engine.runFrames(1);
  ASSERT_TRUE(done);
  EXPECT_EQ(good.lastFetchStatus(), rf::FetchStatus::Success);
  EXPECT_EQ(good.getDouble("RateUs_Value"), 0);  // not active yet
  good.activate(nullptr);
  EXPECT_EQ(good.getDouble("RateUs_Value"), 9);
  EXPECT_EQ(good.getDouble("inter_frequencyValue"), 3);

  rf::DesktopRemoteConfig missing("file:" + (tmp.path / "none.json").string());
  missing.fetch(0, nullptr);
  // No frame has run since the fetch: for a file source the status is already settled when fetch
  // returns, and only a callback needs the engine.
  EXPECT_EQ(missing.lastFetchStatus(), rf::FetchStatus::Failure);
  EXPECT_EQ(missing.lastFailureReason(), rf::FetchFailureReason::Error);
}

// --offline and the outage key fail the fetch wherever the config comes from, so the
// relay's numbers stay 0 as on a device without network.
TEST(DesktopRemoteConfig, OfflineEveryFetchFails) {
  rf::Engine engine;
  for (int way = 0; way < 2; ++way) {
    // Both switches are static and outlast the loop, so each pass undoes its own at the end. One
    // left on would make later fetches in this process fail too.
    if (way == 0) rf::DesktopRemoteConfig::setOffline(true);
    else rf::DesktopReachability::toggleSimulatedOutage();
    // The file source is the bundled config, which the next test reads with success, so its
    // failure here comes from the switch and not from the source.
    for (const std::string source : {std::string(), "file:" + (rf::assetRoot() / "config/remote_config.json").string(),
                                     std::string("http://127.0.0.1:9")}) {
      rf::DesktopRemoteConfig config(source);
      bool done = false;
      config.fetch(0, [&] { done = true; });
      engine.runFrames(1);
      EXPECT_TRUE(done) << source;
      EXPECT_EQ(config.lastFetchStatus(), rf::FetchStatus::Failure) << way << " " << source;
      EXPECT_EQ(config.lastFailureReason(), rf::FetchFailureReason::Error) << source;
    }
    if (way == 0) rf::DesktopRemoteConfig::setOffline(false);
    else rf::DesktopReachability::toggleSimulatedOutage();
  }
  EXPECT_FALSE(rf::DesktopReachability::networkDown());
}

TEST(DesktopRemoteConfig, TheBundledConfigHoldsBothKeys) {
  rf::Engine engine;
  rf::DesktopRemoteConfig bundled("file:" + (rf::assetRoot() / "config/remote_config.json").string());
  bundled.fetch(0, nullptr);
  bundled.activate(nullptr);
  // The popup value is pinned to 20, the interval only to more than zero, so the interval can be
  // tuned without touching this test.
  EXPECT_EQ(bundled.getDouble("RateUs_Value"), 20);
  EXPECT_GT(bundled.getDouble("inter_frequencyValue"), 0);
}

}  // namespace

namespace {

// A fetch whose caller wants no answer must not leave a broken call for a later frame.
TEST(MainThreadQueue, AFetchWithoutACallbackLeavesNothingThatThrowsLater) {
  services::TempDir tmp;
  {
    // This engine ends without running a frame, so anything the fetch had queued would still be
    // waiting when the next engine attaches.
    rf::Engine engine;
    rf::DesktopRemoteConfig missing("file:" + (tmp.path / "none.json").string());
    missing.fetch(0, nullptr);
  }
  rf::Engine next;
  rf::MainThread::attach(next);
  // Calling an empty std::function throws, which is what a queued null callback would do in this
  // frame.
  EXPECT_NO_THROW(next.runFrames(1));
}

}  // namespace
