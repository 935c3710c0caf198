/*
 * Hands out the ad service in use and plays an ad network on the desktop. Loads and timed closes
 * go into a queue with a due time; a per-frame system calls tick, which runs what has come due and
 * reports through the listeners. Ready flags link a load to a later show, and showing_ lets one
 * full-screen ad be up at a time. Queued answers arrive by themselves only after initialize, since
 * that picks the instance the system ticks.
 */
#include "engine/platform/ad_mediation.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/platform/reachability.h"

namespace rf {
namespace {

AdMediation* g_installed = nullptr;
SimulatedAdMediation* g_ticking = nullptr;

class SimulatedAdSystem final : public System {
 public:
  void beginFrame() override {
    if (g_ticking) g_ticking->tick(Time::realtimeSinceStartup());
  }
};

}  // namespace

AdMediation& AdMediation::current() {
  if (g_installed) return *g_installed;
  static SimulatedAdMediation simulated;
  return simulated;
}
void AdMediation::setCurrent(AdMediation* m) { g_installed = m; }

SimulatedAdMediation::SimulatedAdMediation() : SimulatedAdMediation(Settings{}) {}
SimulatedAdMediation::SimulatedAdMediation(Settings s) : s_(std::move(s)) {}
SimulatedAdMediation::~SimulatedAdMediation() {
  // Another instance may have taken over the ticks since, so the pointer is cleared only when it
  // is still ours.
  if (g_ticking == this) g_ticking = nullptr;
}

void SimulatedAdMediation::later(double seconds, std::function<void()> fn) {
  // now_ is the time of the last tick, so the delay counts from there. The calls may capture this
  // because the queue belongs to the object and goes with it.
  pending_.push_back({now_ + seconds, std::move(fn)});
}

void SimulatedAdMediation::tick(double realNow) {
  now_ = realNow;
  // Due calls run in the order they were asked for; those they add wait for their own time.
  std::vector<Pending> due;
  // Calls still waiting move to the front and due ones to the tail, both in their old order. The
  // due ones leave pending_ before any runs, because they may call later(), which would invalidate
  // iterators into it. A call added with delay 0 during this loop therefore runs at the next tick.
  auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.at > now_; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  for (auto& p : due) p.fn();
}

bool SimulatedAdMediation::offline() const { return Reachability::current().status() == NetworkReachability::NotReachable; }

bool SimulatedAdMediation::fills() {
  // A fixed sequence of its own, so ads never disturb the game's random stream.
  draws_ = draws_ * 6364136223846793005ull + 1442695040888963407ull;
  // The top 53 bits over 2^53 give a value from 0 up to but not including 1, so a rate of 1 always
  // fills and 0 never does. The first draw from state 0 is about 0.078, which fills at a rate of
  // 0.1 but not at 0.05.
  return static_cast<double>((draws_ >> 11) & ((1ull << 53) - 1)) / static_cast<double>(1ull << 53) < s_.fillRate;
}

AdInfoData SimulatedAdMediation::info(const std::string& unit, const char* format) {
  // Networks take turns across all formats: with five of them, the sixth call names the first
  // again. Both branches yield a temporary string, which the reference keeps alive until the
  // return.
  const std::string& network = s_.networks.empty() ? std::string("AppLovin") : s_.networks[networkTurn_++ % s_.networks.size()];
  return {unit, format, network, s_.revenue};
}

void SimulatedAdMediation::initialize() {
  if (Engine* e = Engine::currentOrNull()) e->system<SimulatedAdSystem>();
  // The instance initialised last gets the ticks; one replaced here keeps its queue but no longer
  // runs it.
  g_ticking = this;
  // Once a process: the playtest tool starts the game once a try.
  static bool warned = false;
  if (!keySet_ && !warned) {
    warned = true;
    log::warn("ad mediation: no SDK key set; the test network runs anyway");
  }
  later(s_.latencySeconds, [this] {
    if (listeners.sdkInitialized) listeners.sdkInitialized();
  });
}

void SimulatedAdMediation::createBanner(const std::string& unit, BannerPosition) {
  bannerUnit_ = unit;
  later(s_.latencySeconds, [this, unit] {
    // Connectivity is looked up when the answer is due, not when the load was asked for. An
    // offline load takes no draw from the fill sequence.
    const bool off = offline();
    bannerLoaded_ = !off && fills();
    if (bannerLoaded_) {
      if (listeners.bannerLoaded) listeners.bannerLoaded(unit, info(unit, "BANNER"));
    } else if (listeners.bannerLoadFailed) {
      listeners.bannerLoadFailed(unit, off ? AdErrorInfo{s_.offlineErrorCode, "No network"} : AdErrorInfo{s_.errorCode, "No fill"});
    }
  });
}

void SimulatedAdMediation::showBanner(const std::string& unit) {
  bannerVisible_ = true;
  if (bannerLoaded_ && listeners.bannerRevenuePaid) listeners.bannerRevenuePaid(unit, info(unit, "BANNER"));
}
void SimulatedAdMediation::hideBanner(const std::string&) { bannerVisible_ = false; }

void SimulatedAdMediation::loadInterstitial(const std::string& unit) {
  interUnit_ = unit;
  later(s_.latencySeconds, [this, unit] {
    // An earlier load has already filled, so this one ends without a draw or a notification.
    if (interReady_) return;
    const bool off = offline();
    interReady_ = !off && fills();
    if (interReady_) {
      if (listeners.interstitialLoaded) listeners.interstitialLoaded(unit);
    } else if (listeners.interstitialLoadFailed) {
      listeners.interstitialLoadFailed(unit, off ? s_.offlineErrorCode : s_.errorCode);
    }
  });
}

void SimulatedAdMediation::showInterstitial(const std::string& unit) {
  // A refusal because another ad is up leaves interReady_ set, so the loaded ad can still be shown
  // later.
  if (!interReady_ || !showing_.empty()) {
    if (listeners.interstitialDisplayFailed) listeners.interstitialDisplayFailed(unit, -23);
    return;
  }
  // A loaded ad serves one showing; the next needs a new load.
  interReady_ = false;
  showing_ = "interstitial";
  if (Engine* e = Engine::currentOrNull()) e->setApplicationPaused(true);
  if (listeners.interstitialRevenuePaid) listeners.interstitialRevenuePaid(unit, info(unit, "INTER"));
  if (s_.closeAfterSeconds >= 0) later(s_.closeAfterSeconds, [this] { closeShowing(); });
}

void SimulatedAdMediation::loadAppOpenAd(const std::string& unit) {
  appOpenUnit_ = unit;
  later(s_.latencySeconds, [this, unit] {
    const bool off = offline();
    appOpenReady_ = !off && fills();
    if (appOpenReady_) {
      if (listeners.appOpenLoaded) listeners.appOpenLoaded(unit, info(unit, "APPOPEN"));
    } else if (listeners.appOpenLoadFailed) {
      listeners.appOpenLoadFailed(unit, off ? AdErrorInfo{s_.offlineErrorCode, "No network"} : AdErrorInfo{s_.errorCode, "No fill"});
    }
  });
}

void SimulatedAdMediation::showAppOpenAd(const std::string& unit) {
  // Unlike an interstitial, a refused app-open ad is not reported to any listener.
  if (!appOpenReady_ || !showing_.empty()) return;
  appOpenReady_ = false;
  showing_ = "app-open";
  if (Engine* e = Engine::currentOrNull()) e->setApplicationPaused(true);
  if (listeners.appOpenRevenuePaid) listeners.appOpenRevenuePaid(unit, info(unit, "APPOPEN"));
  if (s_.closeAfterSeconds >= 0) later(s_.closeAfterSeconds, [this] { closeShowing(); });
}

void SimulatedAdMediation::closeShowing() {
  // The player's close and the timed one can both arrive; whichever finds nothing showing does
  // nothing.
  if (showing_.empty()) return;
  const bool inter = showing_ == "interstitial";
  // Cleared before the listener runs, so that a listener may show the next full-screen ad at once.
  showing_.clear();
  if (Engine* e = Engine::currentOrNull()) e->setApplicationPaused(false);
  if (inter && listeners.interstitialHidden) listeners.interstitialHidden(interUnit_);
}

void SimulatedAdMediation::showMediationDebugger() {
  debuggerOpen_ = true;
  for (const auto& line : unitStates()) log::info("mediation debugger: {}", line);
}

std::vector<SimulatedAdMediation::UnitState> SimulatedAdMediation::units() const {
  // Showing is tested before ready, because a new load can fill while the previous ad is still up.
  return {{"BANNER", bannerUnit_, bannerLoaded_ ? (bannerVisible_ ? "shown" : "loaded") : "not loaded"},
          {"INTER", interUnit_, showing_ == "interstitial" ? "showing" : interReady_ ? "ready" : "not ready"},
          {"APPOPEN", appOpenUnit_, showing_ == "app-open" ? "showing" : appOpenReady_ ? "ready" : "not ready"}};
}

std::vector<std::string> SimulatedAdMediation::unitStates() const {
  std::vector<std::string> lines;
  for (const auto& u : units()) lines.push_back(fmt::format("{}  {:<8} {}", u.unit, u.format, u.state));
  return lines;
}

}  // namespace rf
