#pragma once
// AdsManager: the advertisement front, the one place the game talks to the ad-mediation
// service. It initialises the service on its first frame, sets up the banner, the
// interstitial and the app-open ad once the SDK says it is ready, shows the banner once
// per run, offers paced interstitials between levels (ShowInt, after more than the
// remote interval of game time since the last one closed), retries failed interstitial
// loads after 2, 4, 8 ... s, shows an app-open ad when the player comes back (not after
// the pause an interstitial caused) and reports every paid impression to attribution
// and, as "ad_impression", to analytics. Persists across scene loads.
//
// The SDK key and unit ids come from the deployment settings (engine/platform/deployment.h);
// the key is never logged.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"
#include "engine/platform/ad_mediation.h"

class AdsManager : public rf::Behaviour {
 public:
  static inline rf::Ref<AdsManager> Insatance;
  static inline bool BannerAdShowon = false;
  static inline bool isInterstialAdPresent = true;

  std::string MediationSdkKey;
  std::string InterstitialAdUnitId;
  std::string BannerAdUnitId;
  std::string AppOpenAdUnitId;
  bool isBannerAdLoaded = false;
  int interstitialRetryAttempt = 0;
  float TimeDuration = 0;
  bool isFirstTimeCall = false;

  void awake() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;

  virtual void ShowBanner();
  void HideBanner();
  virtual void LoadInterstitial();
  bool CheckInterstitialAdReady();
  virtual void ShowInt();
  void ShowInterstitial();
  void LoadAppOpen();
  void ShowAdIfReady();
  bool AppOpenReady();
  bool isInternetAvailable();
  void ShowLogs(const std::string& text);
  void ShowMediationDebugger();

  // Notification handlers (registered with the service once the SDK is initialised).
  void OnSdkInitialized();
  void OnBannerAdLoadedEvent(const std::string& unit, const rf::AdInfoData& info);
  void OnBannerAdLoadFailedEvent(const std::string& unit, const rf::AdErrorInfo& error);
  void OnInterstitialLoadedEvent(const std::string& unit);
  void OnInterstitialFailedEvent(const std::string& unit, int errorCode);
  void InterstitialFailedToDisplayEvent(const std::string& unit, int errorCode);
  void OnInterstitialDismissedEvent(const std::string& unit);
  void OnAppopenLoadedEvent(const std::string& unit, const rf::AdInfoData& info);
  void OnAppopenLoadFailedEvent(const std::string& unit, const rf::AdErrorInfo& error);
  void OnAppopenClickedEvent(const std::string& unit, const rf::AdInfoData& info);
  void OnAdRevenuePaidEvent(const std::string& unit, const rf::AdInfoData& info);

  static void reflect(rf::TypeBuilder<AdsManager>& t);

 private:
  void InitializeBannerAds();
  void InitializeInterstitialAds();
  void InitializeAppOpenAds();
};
