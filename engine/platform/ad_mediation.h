#pragma once
// The ad-mediation service: SDK key, initialisation, a banner, interstitial and app-open
// ads by ad-unit id, readiness queries, a mediation debugger and notifications.
// Notifications are delivered on the main thread. Main thread only.
//
// The desktop form (SimulatedAdMediation) is a stand-in network: loads answer after a
// configurable latency with a configurable fill rate and error code; a shown
// full-screen ad pauses the app until it is closed; every impression pays a revenue
// with a network name. Tests drive a ScriptedAdMediation.
#include <functional>
#include <string>
#include <vector>

namespace rf {

struct AdInfoData {
  std::string adUnitIdentifier;
  std::string adFormat;  // "BANNER", "INTER", "APPOPEN"
  std::string networkName;
  double revenue = 0;  // US dollars
};

struct AdErrorInfo {
  int code = 0;
  std::string message;
};

struct AdListeners {
  std::function<void()> sdkInitialized;
  std::function<void(const std::string&, const AdInfoData&)> bannerLoaded, bannerRevenuePaid;
  std::function<void(const std::string&, const AdErrorInfo&)> bannerLoadFailed;
  std::function<void(const std::string&)> interstitialLoaded, interstitialHidden;
  std::function<void(const std::string&, int)> interstitialLoadFailed, interstitialDisplayFailed;
  std::function<void(const std::string&, const AdInfoData&)> interstitialRevenuePaid;
  std::function<void(const std::string&, const AdInfoData&)> appOpenLoaded, appOpenClicked, appOpenRevenuePaid;
  std::function<void(const std::string&, const AdErrorInfo&)> appOpenLoadFailed;
};

enum class BannerPosition { BottomCenter, TopCenter };

class AdMediation {
 public:
  virtual ~AdMediation() = default;
  AdListeners listeners;  // what the front subscribed

  virtual void setSdkKey(const std::string& key) = 0;
  virtual void initialize() = 0;
  virtual void createBanner(const std::string& unit, BannerPosition pos) = 0;
  virtual void setBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {}
  virtual void setBannerBackgroundColor(const std::string& unit, float r, float g, float b, float a) {}
  virtual void showBanner(const std::string& unit) = 0;
  virtual void hideBanner(const std::string& unit) = 0;
  virtual void loadInterstitial(const std::string& unit) = 0;
  virtual bool isInterstitialReady(const std::string& unit) = 0;
  virtual void showInterstitial(const std::string& unit) = 0;
  virtual void loadAppOpenAd(const std::string& unit) = 0;
  virtual bool isAppOpenAdReady(const std::string& unit) = 0;
  virtual void showAppOpenAd(const std::string& unit) = 0;
  virtual void showMediationDebugger() {}

  static AdMediation& current();
  static void setCurrent(AdMediation* m);  // not owned; nullptr = the simulated network
};

// Test double: records calls; readiness is set by the test; notifications are sent by
// the test through `listeners`.
class ScriptedAdMediation final : public AdMediation {
 public:
  void setSdkKey(const std::string& key) override { sdkKey = key; }
  void initialize() override { ++initializations; }
  void createBanner(const std::string& unit, BannerPosition) override { calls.push_back("createBanner " + unit); }
  void setBannerExtraParameter(const std::string&, const std::string& k, const std::string& v) override {
    calls.push_back("bannerExtra " + k + "=" + v);
  }
  void showBanner(const std::string& unit) override { ++bannerShows; calls.push_back("showBanner"); }
  void hideBanner(const std::string& unit) override { calls.push_back("hideBanner"); }
  void loadInterstitial(const std::string& unit) override { ++interstitialLoads; }
  bool isInterstitialReady(const std::string&) override { return interstitialReady; }
  void showInterstitial(const std::string&) override { ++interstitialShows; }
  void loadAppOpenAd(const std::string&) override { ++appOpenLoads; }
  bool isAppOpenAdReady(const std::string&) override { return appOpenReady; }
  void showAppOpenAd(const std::string&) override { ++appOpenShows; }
  void showMediationDebugger() override { ++debuggerShows; }

  std::string sdkKey;
  int initializations = 0, bannerShows = 0, interstitialLoads = 0, interstitialShows = 0;
  int appOpenLoads = 0, appOpenShows = 0, debuggerShows = 0;
  bool interstitialReady = false, appOpenReady = false;
  std::vector<std::string> calls;
};

// The desktop stand-in network. Loads answer `latencySeconds` of real time later
// (checked once a frame); a load fills with probability `fillRate`, else fails with
// `errorCode`; while the device is offline (reachability.h) every load fails with
// `offlineErrorCode`. A shown interstitial or app-open ad pauses the app and closes
// `closeAfterSeconds` later (0: at the next frame, as headless runs want), or, when it is
// negative, when closeShowing() is called (the player's close button in a window).
class SimulatedAdMediation final : public AdMediation {
 public:
  struct Settings {
    double fillRate = 1;
    double latencySeconds = 0.5;
    int errorCode = 204;  // no fill
    int offlineErrorCode = -1009;  // no network
    double closeAfterSeconds = 0;
    double revenue = 0.0125;
    std::vector<std::string> networks{"AppLovin", "Google AdMob", "Unity Ads", "AdMob", "Google Ad Manager Native"};
  };
  SimulatedAdMediation();
  explicit SimulatedAdMediation(Settings s);
  ~SimulatedAdMediation() override;
  void setSdkKey(const std::string& key) override { keySet_ = !key.empty(); }
  void initialize() override;
  void createBanner(const std::string& unit, BannerPosition pos) override;
  void showBanner(const std::string& unit) override;
  void hideBanner(const std::string& unit) override;
  void loadInterstitial(const std::string& unit) override;
  bool isInterstitialReady(const std::string& unit) override { return interReady_; }
  void showInterstitial(const std::string& unit) override;
  void loadAppOpenAd(const std::string& unit) override;
  bool isAppOpenAdReady(const std::string& unit) override { return appOpenReady_; }
  void showAppOpenAd(const std::string& unit) override;
  void showMediationDebugger() override;

  Settings& settings() { return s_; }
  // The mediation debugger was asked for and not closed yet.
  bool debuggerOpen() const { return debuggerOpen_; }
  void closeDebugger() { debuggerOpen_ = false; }
  // What the mediation debugger lists: each ad unit, its format and its state
  // ("not loaded", "loaded", "shown", "ready", "not ready", "showing").
  struct UnitState {
    std::string format;  // "BANNER", "INTER", "APPOPEN"
    std::string unit;    // "" when the deployment gave none
    std::string state;
  };
  std::vector<UnitState> units() const;
  // The same as log lines: "unit  format  state".
  std::vector<std::string> unitStates() const;
  bool bannerVisible() const { return bannerVisible_; }
  // The full-screen ad on screen now ("" when none).
  const std::string& showing() const { return showing_; }
  void closeShowing();
  // Runs what is due (called by its system every frame).
  void tick(double realNow);

 private:
  struct Pending {
    double at;
    std::function<void()> fn;
  };
  void later(double seconds, std::function<void()> fn);
  AdInfoData info(const std::string& unit, const char* format);
  bool fills();
  bool offline() const;
  Settings s_;
  bool debuggerOpen_ = false;
  bool keySet_ = false, interReady_ = false, appOpenReady_ = false, bannerVisible_ = false, bannerLoaded_ = false;
  std::string bannerUnit_, interUnit_, appOpenUnit_, showing_;
  std::vector<Pending> pending_;
  double now_ = 0;
  unsigned long draws_ = 0;
  std::size_t networkTurn_ = 0;
};

}  // namespace rf
