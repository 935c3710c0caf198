/*
 * Drives the ad service through callbacks. Settings are filled in on awake, start initialises the
 * SDK, and only the SDK's ready notification creates or loads the ad formats. The listeners then
 * forward load, failure, closing and revenue events to handlers, which keep the banner flag, the
 * retry count and the pacing clock that the show methods consult. Interstitials and app-open ads
 * are linked by a static flag, which keeps the return from an interstitial from opening a second
 * ad.
 */
#include "services/ads_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/deployment.h"
#include "engine/platform/progression_analytics.h"
#include "engine/platform/reachability.h"
#include "services/servicescall.h"

void AdsManager::awake() {
  // The first instance stays registered; a later one does not replace it.
  if (!Insatance) Insatance = this;
  rf::dontDestroyOnLoad(gameObject());
  const auto& d = rf::DeploymentSettings::current();
  // Checked once per run, where the settings come in; the messages never hold the key.
  static bool checked = false;
  if (!checked) {
    checked = true;
    // With all four settings empty one info line is enough. As soon as one is given, each problem
    // the settings report is logged as an error.
    if (d.mediationSdkKey.empty() && d.interstitialUnit.empty() && d.bannerUnit.empty() && d.appOpenUnit.empty())
      rf::log::info("ad settings: none given; the test ad network runs without units");
    else
      for (const auto& e : d.adSettingsErrors()) rf::log::error("ad settings: {}", e);
  }
  // A value already on the component wins; the deployment setting fills only an empty one. This
  // has to be done before start, which passes on the key and whose ready callback uses the unit
  // ids.
  if (MediationSdkKey.empty()) MediationSdkKey = d.mediationSdkKey;
  if (InterstitialAdUnitId.empty()) InterstitialAdUnitId = d.interstitialUnit;
  if (BannerAdUnitId.empty()) BannerAdUnitId = d.bannerUnit;
  if (AppOpenAdUnitId.empty()) AppOpenAdUnitId = d.appOpenUnit;
}

void AdsManager::start() {
  auto& mediation = rf::AdMediation::current();
  rf::ProgressionAnalytics::current().initialize();
  // The listener outlives this call, so it holds a Ref and not a bare this, and skips the handler
  // when the Ref is empty. The listeners registered below follow the same pattern.
  rf::Ref<AdsManager> self = this;
  // Registered before initialize, so the ready notification cannot arrive without a receiver.
  mediation.listeners.sdkInitialized = [self] {
    if (self) self->OnSdkInitialized();
  };
  mediation.setSdkKey(MediationSdkKey);
  mediation.initialize();
  // Sleep timeout and frame rate apply to the whole application, not just to ads; moving or
  // removing this component takes these calls with it.
  rf::Screen::setSleepTimeout(rf::Screen::kNeverSleep);
  rf::Application::setTargetFrameRate(60);
}

// Pacing clock for ShowInt: it adds up frame times and goes back to zero when an interstitial
// closes.
void AdsManager::update() { TimeDuration += rf::Time::deltaTime(); }

// Runs on the SDK's ready notification. The unit ids must be filled in by now, as all three steps
// use them.
void AdsManager::OnSdkInitialized() {
  InitializeBannerAds();
  InitializeInterstitialAds();
  InitializeAppOpenAds();
}

// Creates and configures the banner without showing it; ShowBanner does that once a load has been
// reported.
void AdsManager::InitializeBannerAds() {
  auto& m = rf::AdMediation::current();
  m.createBanner(BannerAdUnitId, rf::BannerPosition::BottomCenter);
  m.setBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "true");
  m.setBannerBackgroundColor(BannerAdUnitId, 1, 1, 1, 0);
  rf::Ref<AdsManager> self = this;
  m.listeners.bannerLoaded = [self](const std::string& u, const rf::AdInfoData& i) {
    if (self) self->OnBannerAdLoadedEvent(u, i);
  };
  m.listeners.bannerLoadFailed = [self](const std::string& u, const rf::AdErrorInfo& e) {
    if (self) self->OnBannerAdLoadFailedEvent(u, e);
  };
  m.listeners.bannerRevenuePaid = [self](const std::string& u, const rf::AdInfoData& i) {
    if (self) self->OnAdRevenuePaidEvent(u, i);
  };
}

// The listeners are set before the first load, so its result already reaches the retry logic.
void AdsManager::InitializeInterstitialAds() {
  auto& m = rf::AdMediation::current();
  rf::Ref<AdsManager> self = this;
  m.listeners.interstitialLoaded = [self](const std::string& u) {
    if (self) self->OnInterstitialLoadedEvent(u);
  };
  m.listeners.interstitialLoadFailed = [self](const std::string& u, int c) {
    if (self) self->OnInterstitialFailedEvent(u, c);
  };
  m.listeners.interstitialDisplayFailed = [self](const std::string& u, int c) {
    if (self) self->InterstitialFailedToDisplayEvent(u, c);
  };
  m.listeners.interstitialHidden = [self](const std::string& u) {
    if (self) self->OnInterstitialDismissedEvent(u);
  };
  m.listeners.interstitialRevenuePaid = [self](const std::string& u, const rf::AdInfoData& i) {
    if (self) self->OnAdRevenuePaidEvent(u, i);
  };
  LoadInterstitial();
}

void AdsManager::InitializeAppOpenAds() {
  auto& m = rf::AdMediation::current();
  rf::Ref<AdsManager> self = this;
  m.listeners.appOpenLoaded = [self](const std::string& u, const rf::AdInfoData& i) {
    if (self) self->OnAppopenLoadedEvent(u, i);
  };
  m.listeners.appOpenLoadFailed = [self](const std::string& u, const rf::AdErrorInfo& e) {
    if (self) self->OnAppopenLoadFailedEvent(u, e);
  };
  m.listeners.appOpenClicked = [self](const std::string& u, const rf::AdInfoData& i) {
    if (self) self->OnAppopenClickedEvent(u, i);
  };
  m.listeners.appOpenRevenuePaid = [self](const std::string& u, const rf::AdInfoData& i) {
    if (self) self->OnAdRevenuePaidEvent(u, i);
  };
  LoadAppOpen();
  // The load just requested may still be running. The flag lets the first "not ready" answer of
  // AppOpenReady pass without requesting another one.
  isFirstTimeCall = true;
}

// The static flag is set only when the show call really goes out, which limits it to one per run.
// A call made before the banner has loaded changes nothing, so a later call can still show it.
void AdsManager::ShowBanner() {
  if (isBannerAdLoaded && !BannerAdShowon) {
    rf::AdMediation::current().showBanner(BannerAdUnitId);
    BannerAdShowon = true;
  }
}

void AdsManager::HideBanner() { rf::AdMediation::current().hideBanner(BannerAdUnitId); }

void AdsManager::OnBannerAdLoadedEvent(const std::string&, const rf::AdInfoData&) {
  ShowLogs("Banner Loaded");
  isBannerAdLoaded = true;
}

// Blocks ShowBanner until a later load succeeds.
void AdsManager::OnBannerAdLoadFailedEvent(const std::string&, const rf::AdErrorInfo&) {
  ShowLogs("Banner Loaded Failed");
  isBannerAdLoaded = false;
}

void AdsManager::LoadInterstitial() { rf::AdMediation::current().loadInterstitial(InterstitialAdUnitId); }

bool AdsManager::CheckInterstitialAdReady() {
  const bool ready = rf::AdMediation::current().isInterstitialReady(InterstitialAdUnitId);
  ShowLogs(ready ? "Max Loaded" : "Max not Loaded");
  return ready;
}

// The paced entry point. The comparison is strict: with an interval of 30, a clock at exactly 30
// shows nothing and 30.5 does. The clock is not reset here but when the ad closes, so a show that
// fails does not cost another full interval.
void AdsManager::ShowInt() {
  if (CheckInterstitialAdReady() && static_cast<double>(TimeDuration) > servicescall::inter_frequencyValue)
    ShowInterstitial();
}

// Ignores the pacing clock. It tests readiness itself because it is also registered for direct
// calls that do not pass through ShowInt.
void AdsManager::ShowInterstitial() {
  auto& m = rf::AdMediation::current();
  auto& progression = rf::ProgressionAnalytics::current();
  if (m.isInterstitialReady(InterstitialAdUnitId)) {
    m.showInterstitial(InterstitialAdUnitId);
    // Tells onApplicationPause that the next resume belongs to this ad.
    isInterstialAdPresent = true;
    servicescall::Instance->Event("Max_Inter_Show");
    progression.adEvent(rf::AdAction::Show, rf::AdType::Interstitial, "Max", "Max_Inter");
  } else {
    servicescall::Instance->Event("Max_Inter_FailedToShow");
    progression.adEvent(rf::AdAction::FailedShow, rf::AdType::Interstitial, "Max", "Inter_Failed");
  }
}

// The next failure starts again with the shortest delay.
void AdsManager::OnInterstitialLoadedEvent(const std::string&) { interstitialRetryAttempt = 0; }

// The count goes up before the power is taken, so the first failure waits 2 s, the second 4 s and
// the third 8 s. The load is invoked by name, so the string must match the name registered in
// reflect.
void AdsManager::OnInterstitialFailedEvent(const std::string&, int) {
  ++interstitialRetryAttempt;
  invoke("LoadInterstitial", static_cast<float>(std::pow(2.0, interstitialRetryAttempt)));
}

// Requests a replacement at once. The pacing clock keeps its value, so ShowInt may try again as
// soon as the new ad is ready.
void AdsManager::InterstitialFailedToDisplayEvent(const std::string&, int) { LoadInterstitial(); }

// The interval counts from the closing of the ad, not from its start, and the next ad is requested
// right away so that it can be ready in time.
void AdsManager::OnInterstitialDismissedEvent(const std::string&) {
  TimeDuration = 0;
  LoadInterstitial();
}

void AdsManager::LoadAppOpen() { rf::AdMediation::current().loadAppOpenAd(AppOpenAdUnitId); }

// Only a resume can show an ad. If the flag is set, the resume is taken as the return from an
// interstitial: it clears the flag and shows nothing, and the following resume shows an app-open
// ad if one is ready. Since the flag starts out true, the first resume of a run is skipped as
// well.
void AdsManager::onApplicationPause(bool paused) {
  ShowLogs(std::string("paused:") + (paused ? "True" : "False"));
  if (paused) return;
  if (isInterstialAdPresent) {
    isInterstialAdPresent = false;
    return;
  }
  ShowLogs("AppOpenAd show on pause:");
  ShowAdIfReady();
}

// When no ad is ready the chance is lost, but a load is requested so that a later call can
// succeed.
void AdsManager::ShowAdIfReady() {
  ShowLogs("ShowCallReceived");
  auto& m = rf::AdMediation::current();
  if (m.isAppOpenAdReady(AppOpenAdUnitId)) {
    ShowLogs("ShowCallReceived Ready");
    m.showAppOpenAd(AppOpenAdUnitId);
  } else {
    ShowLogs("ShowCallReceived Not Ready");
    LoadAppOpen();
  }
}

// More than a query: apart from the first miss after initialisation, each "not ready" answer also
// requests a load.
bool AdsManager::AppOpenReady() {
  if (rf::AdMediation::current().isAppOpenAdReady(AppOpenAdUnitId)) {
    ShowLogs("Appopen Ready");
    return true;
  }
  ShowLogs("Appopen not Ready");
  if (isFirstTimeCall)
    isFirstTimeCall = false;
  else
    LoadAppOpen();
  return false;
}

void AdsManager::OnAppopenLoadedEvent(const std::string&, const rf::AdInfoData&) { ShowLogs("Appopen Loaded"); }
void AdsManager::OnAppopenLoadFailedEvent(const std::string&, const rf::AdErrorInfo&) { ShowLogs("Appopen Loaded Failed"); }
void AdsManager::OnAppopenClickedEvent(const std::string&, const rf::AdInfoData&) { ShowLogs("Appopen Clicked"); }

bool AdsManager::isInternetAvailable() { return rf::Reachability::current().status() != rf::NetworkReachability::NotReachable; }

void AdsManager::ShowLogs(const std::string& text) { rf::log::debug("Logs : {}", text); }

void AdsManager::ShowMediationDebugger() { rf::AdMediation::current().showMediationDebugger(); }

// Attribution gets the revenue record first and without conditions; analytics follows only once
// the services are initialised.
void AdsManager::OnAdRevenuePaidEvent(const std::string& unit, const rf::AdInfoData& info) {
  rf::Attribution::current().trackAdRevenue(AttributionCustomEvent::revenueRecord({info.adUnitIdentifier, info.adFormat, info.networkName, info.revenue}));
  if (!servicescall::servicesInitialized) return;
  std::vector<rf::AnalyticsParam> params{{"ad_platform", std::string("AppLovin")},
                                         {"ad_source", info.networkName},
                                         {"ad_unit_name", info.adUnitIdentifier},
                                         {"ad_format", info.adFormat},
                                         {"value", info.revenue},
                                         {"currency", std::string("USD")}};
  // Impressions from these networks have already gone to attribution above; only the ad_impression
  // event is left out for them.
  if (info.networkName == "AdMob" || info.networkName == "Google Ad Manager Native" || info.networkName == "Google AdMob")
    return;
  rf::Analytics::current().logEvent("ad_impression", params);
}

// The SDK key is not among the registered fields, unlike the three unit ids.
void AdsManager::reflect(rf::TypeBuilder<AdsManager>& t) {
  t.field("InterstitialAdUnitId", &AdsManager::InterstitialAdUnitId)
      .field("BannerAdUnitId", &AdsManager::BannerAdUnitId)
      .field("AppOpenAdUnitId", &AdsManager::AppOpenAdUnitId)
      .method("ShowBanner", &AdsManager::ShowBanner)
      .method("HideBanner", &AdsManager::HideBanner)
      .method("LoadInterstitial", &AdsManager::LoadInterstitial)
      .method("ShowInt", &AdsManager::ShowInt)
      .method("ShowInterstitial", &AdsManager::ShowInterstitial)
      .method("LoadAppOpen", &AdsManager::LoadAppOpen)
      .method("ShowAdIfReady", &AdsManager::ShowAdIfReady)
      .method("ShowMediationDebugger", &AdsManager::ShowMediationDebugger);
}
