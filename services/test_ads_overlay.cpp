#include "services/test_ads_overlay.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/ad_mediation.h"
#include "engine/ui/text.h"
#include "services/connectivity.h"

namespace {

rf::SimulatedAdMediation* simulated() { return dynamic_cast<rf::SimulatedAdMediation*>(&rf::AdMediation::current()); }

void show(const rf::Ref<rf::GameObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

void TestAdsOverlay::lateUpdate() {
  rf::SimulatedAdMediation* net = simulated();
  // An ad that closes by itself (headless runs) is never drawn: it would take a frame's touch.
  const bool waitsForPlayer = net && !net->showing().empty() && net->settings().closeAfterSeconds < 0;
  show(banner, net && net->bannerVisible());
  show(fullScreen, waitsForPlayer);
  if (waitsForPlayer && fullScreenTitle)
    fullScreenTitle->text = net->showing() == "interstitial" ? "Test interstitial" : "Test app-open ad";
  if (waitsForPlayer && !paused_) {
    paused_ = true;
    resumeScale_ = rf::Time::timeScale();
    rf::Time::setTimeScale(0);
  } else if (waitsForPlayer && rf::Time::timeScale() != 0) {
    // Someone gave time back behind the ad (the gate's online test does every 10 s):
    // that is the scale the game goes on with once the ad closes.
    resumeScale_ = rf::Time::timeScale();
    rf::Time::setTimeScale(0);
  } else if (!waitsForPlayer && paused_) {
    paused_ = false;
    // A gate that found the device offline meanwhile froze the game behind its panel.
    const bool gateHolds = CheckInternetZo::Instance && !CheckInternetZo::Instance->IsNetConnected();
    rf::Time::setTimeScale(gateHolds ? 0 : resumeScale_);
  }
  show(debugger, net && net->debuggerOpen());
  if (net && net->debuggerOpen()) showUnits(*net);
}

void TestAdsOverlay::showUnits(const rf::SimulatedAdMediation& net) {
  const auto units = net.units();
  for (size_t i = 0; i < units.size(); ++i) {
    const auto& u = units[i];
    if (i < debuggerUnits.size() && debuggerUnits[i]) {
      const std::string& unit = u.unit.empty() ? kNoUnit : u.unit;
      if (debuggerUnits[i]->text != unit) debuggerUnits[i]->text = unit;
    }
    if (i < debuggerStates.size() && debuggerStates[i]) {
      rf::Text& t = *debuggerStates[i];
      if (t.text != u.state) t.text = u.state;
      // Green once there is an ad, yellow while it is on screen, dim without one.
      const bool filled = u.state == "ready" || u.state == "loaded" || u.state == "shown";
      t.color = u.state == "showing" ? rf::Color(1.0f, 0.76f, 0.08f, 1) : filled ? rf::Color(0.3f, 0.85f, 0.48f, 1)
                                                                              : rf::Color(1, 1, 1, 0.45f);
    }
  }
}

void TestAdsOverlay::Close() {
  if (auto* net = simulated()) net->closeShowing();
}

void TestAdsOverlay::CloseDebugger() {
  if (auto* net = simulated()) net->closeDebugger();
}

void TestAdsOverlay::reflect(rf::TypeBuilder<TestAdsOverlay>& t) {
  t.field("banner", &TestAdsOverlay::banner)
      .field("fullScreen", &TestAdsOverlay::fullScreen)
      .field("fullScreenTitle", &TestAdsOverlay::fullScreenTitle)
      .field("debugger", &TestAdsOverlay::debugger)
      .field("debuggerUnits", &TestAdsOverlay::debuggerUnits)
      .field("debuggerStates", &TestAdsOverlay::debuggerStates)
      .method("Close", &TestAdsOverlay::Close)
      .method("CloseDebugger", &TestAdsOverlay::CloseDebugger);
}
