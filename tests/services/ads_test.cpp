// The advertisement front against a scripted mediation network.
#include "services/services_fixture.h"

namespace {

// Brings the front to the state just after SDK initialisation. The tests play the network's part
// themselves: they call ads.listeners to report an event and read the counters in ads to see what
// the front asked for.
struct AdsTest : services::ServicesFixture {
  servicescall* relay = nullptr;
  AdsManager* front = nullptr;
  AdsTest() {
    relay = make<servicescall>("Relay");
    front = make<AdsManager>("Ads");
    engine.runFrames(1);  // first frame: initialise the service
    ads.listeners.sdkInitialized();
  }
  // The unit, format and revenue are fixed, so only the network name varies; the revenue test
  // below expects these same values back.
  rf::AdInfoData info(const char* network) { return {"u1", "INTER", network, 0.02}; }
};

TEST_F(AdsTest, StartUpInitialisesTheServiceAndSetsUpTheBannerWithoutShowingIt) {
  EXPECT_EQ(AdsManager::Insatance.get(), front);
  EXPECT_EQ(ads.initializations, 1);
  EXPECT_EQ(progression.initialized, 1);
  EXPECT_EQ(ads.bannerShows, 0);
  EXPECT_EQ(ads.interstitialLoads, 1);
  EXPECT_EQ(ads.appOpenLoads, 1);
  EXPECT_TRUE(front->isFirstTimeCall);
  EXPECT_EQ(rf::Application::targetFrameRate(), 60);
  EXPECT_NE(std::find(ads.calls.begin(), ads.calls.end(), "bannerExtra adaptive_banner=true"), ads.calls.end());
}

// The interval is compared with a strict greater-than: a clock of 10 against an interval of 10 is
// refused, and 10.001 passes.
TEST_F(AdsTest, ShowIntAtTheIntervalShowsNothingAndJustAboveShows) {
  servicescall::inter_frequencyValue = 10;
  ads.interstitialReady = true;
  front->TimeDuration = 10;
  front->ShowInt();
  EXPECT_EQ(ads.interstitialShows, 0);
  front->TimeDuration = 10.001f;
  front->ShowInt();
  EXPECT_EQ(ads.interstitialShows, 1);
  EXPECT_EQ(analytics.names().back(), "Max_Inter_Show");
  ASSERT_EQ(progression.ads.size(), 1u);
  EXPECT_EQ(progression.ads[0].placement, "Max_Inter");
  EXPECT_EQ(progression.ads[0].sdk, "Max");
}

TEST_F(AdsTest, NotReadyNeverShowsOrLoadsFromShowInt) {
  front->TimeDuration = 100;
  const int loads = ads.interstitialLoads;
  front->ShowInt();
  EXPECT_EQ(ads.interstitialShows, 0);
  EXPECT_EQ(ads.interstitialLoads, loads);
  // Called directly, ShowInterstitial reports the missing ad as a failure, under the placement
  // Inter_Failed instead of the Max_Inter used for a real show.
  front->ShowInterstitial();
  EXPECT_EQ(analytics.names().back(), "Max_Inter_FailedToShow");
  EXPECT_EQ(progression.ads.back().action, rf::AdAction::FailedShow);
  EXPECT_EQ(progression.ads.back().placement, "Inter_Failed");
}

TEST_F(AdsTest, TheClockRunsInGameTimeAndOnlyADismissalResetsIt) {
  seconds(1);
  EXPECT_NEAR(front->TimeDuration, 1, 0.02);
  rf::Time::setTimeScale(0);
  seconds(1);
  // A second of frames at time scale 0 adds nothing, so the clock still reads about 1.
  EXPECT_NEAR(front->TimeDuration, 1, 0.02);
  rf::Time::setTimeScale(1);
  const int loads = ads.interstitialLoads;
  ads.listeners.interstitialDisplayFailed("u1", -23);
  EXPECT_NEAR(front->TimeDuration, 1, 0.02);  // a failed display leaves the clock
  EXPECT_EQ(ads.interstitialLoads, loads + 1);
  ads.listeners.interstitialHidden("u1");
  EXPECT_EQ(front->TimeDuration, 0);
  // One load came from the failed display and one from the dismissal: both use up the ad, but only
  // the dismissal restarts the clock.
  EXPECT_EQ(ads.interstitialLoads, loads + 2);
}

TEST_F(AdsTest, LoadFailuresRetryAfter2Then4Then8SecondsAndASuccessResets) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const int loads = ads.interstitialLoads;
    ads.listeners.interstitialLoadFailed("u1", 204);
    EXPECT_EQ(front->interstitialRetryAttempt, attempt);
    // The wait doubles with each failure: 2, 4, then 8 s. The checks straddle it by 0.05 s, so the
    // third attempt has not loaded at 7.95 s and has at 8.05 s.
    const double wait = 1 << attempt;
    seconds(wait - 0.05);
    EXPECT_EQ(ads.interstitialLoads, loads) << attempt;
    seconds(0.1);
    EXPECT_EQ(ads.interstitialLoads, loads + 1) << attempt;
  }
  ads.listeners.interstitialLoaded("u1");
  EXPECT_EQ(front->interstitialRetryAttempt, 0);
  const int loads = ads.interstitialLoads;
  // With the counter back at 0 this failure is attempt 1 again and waits 2 s; without the reset it
  // would be attempt 4 and wait 16 s.
  ads.listeners.interstitialLoadFailed("u1", 204);
  seconds(2.05);
  EXPECT_EQ(ads.interstitialLoads, loads + 1);
}

TEST_F(AdsTest, ShowBannerBeforeLoadDoesNothingAfterLoadOnceAndNeverAfterHide) {
  front->ShowBanner();
  EXPECT_EQ(ads.bannerShows, 0);
  ads.listeners.bannerLoaded("b", info("AppLovin"));
  front->ShowBanner();
  front->ShowBanner();
  EXPECT_EQ(ads.bannerShows, 1);
  front->HideBanner();
  // The banner is still loaded here, so it is the earlier hide that keeps this call from showing
  // it.
  front->ShowBanner();
  EXPECT_EQ(ads.bannerShows, 1);
  ads.listeners.bannerLoadFailed("b", {204, "No fill"});
  EXPECT_FALSE(front->isBannerAdLoaded);
}

// A full-screen ad pauses and resumes the app by itself, so the resume that follows an
// interstitial must not bring up a second ad. That exemption covers one resume only.
TEST_F(AdsTest, AfterAnInterstitialTheNextResumeShowsNoAppOpenAdAndTheOneAfterDoes) {
  ads.appOpenReady = true;
  engine.setApplicationPaused(false);  // the first resume never shows one
  EXPECT_EQ(ads.appOpenShows, 0);
  ads.interstitialReady = true;
  front->ShowInterstitial();
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);
  EXPECT_EQ(ads.appOpenShows, 0);
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);
  EXPECT_EQ(ads.appOpenShows, 1);
  ads.appOpenReady = false;
  const int loads = ads.appOpenLoads;
  // A resume counts even without a pause before it. Nothing is ready, so it leads to a load
  // instead of a show.
  engine.setApplicationPaused(false);
  EXPECT_EQ(ads.appOpenLoads, loads + 1);  // not ready: one is requested
}

// AppOpenReady is more than a query. The first call clears isFirstTimeCall and returns false
// without loading; a later call that finds no ad requests one, so calling it an extra time changes
// what happens next.
TEST_F(AdsTest, AppOpenReadyConsumesTheFirstTimeFlagBeforeItLoads) {
  const int loads = ads.appOpenLoads;
  EXPECT_FALSE(front->AppOpenReady());
  EXPECT_FALSE(front->isFirstTimeCall);
  EXPECT_EQ(ads.appOpenLoads, loads);
  EXPECT_FALSE(front->AppOpenReady());
  EXPECT_EQ(ads.appOpenLoads, loads + 1);
}

// Networks are excluded by exact name: "google admob" in lower case and "Google AdMob " with a
// trailing space both still send an impression.
TEST_F(AdsTest, RevenueReachesAttributionAlwaysAndAnalyticsExceptForTheExcludedNetworks) {
  struct Case {
    const char* network;
    bool impression;
  } cases[] = {{"Google AdMob", false}, {"AdMob", false}, {"Google Ad Manager Native", false},
               {"google admob", true},  {"Google AdMob ", true}, {"Unity Ads", true}};
  for (const auto& c : cases) {
    const size_t before = analytics.events.size();
    ads.listeners.interstitialRevenuePaid("u1", info(c.network));
    EXPECT_EQ(attribution.records.back().network, c.network);
    // Attribution gets the format and the unit id joined by an underscore.
    EXPECT_EQ(attribution.records.back().unit, "INTER_u1");
    EXPECT_EQ(analytics.events.size(), before + (c.impression ? 1 : 0)) << c.network;
  }
  // The last case is Unity Ads, which is not excluded, so the newest event is its impression.
  const auto& e = analytics.events.back();
  ASSERT_EQ(e.name, "ad_impression");
  std::vector<std::string> names;
  for (const auto& p : e.params) names.push_back(p.name);
  // The order is part of the check, and the line below relies on it to read the value at index 4.
  EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
  EXPECT_EQ(std::get<double>(e.params[4].value), 0.02);
}

TEST_F(AdsTest, WithAnalyticsOffRevenueStillReachesAttribution) {
  servicescall::servicesInitialized = false;
  ads.listeners.bannerRevenuePaid("b", info("Unity Ads"));
  EXPECT_EQ(attribution.records.size(), 1u);
  // Start-up may have logged events of its own, so only the newest one is examined.
  EXPECT_TRUE(analytics.events.empty() || analytics.events.back().name != "ad_impression");
}

}  // namespace
