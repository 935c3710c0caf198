#pragma once
// TestAdsOverlay: draws what the simulated mediation network shows — the test banner at
// the bottom (touches pass through it to the level), a full-screen test ad with its close
// button while it waits for the player, and the mediation debugger's
// list of units — from the network's state each frame. While a full-screen ad waits for
// the player's close, game time stands still; it comes back as the game would have it
// without the ad (the scale before it, or what the connectivity gate set meanwhile, frozen
// while the gate shows its panel). With another mediation service installed it shows
// nothing.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"

namespace rf {
class GameObject;
class SimulatedAdMediation;
class Text;
}  // namespace rf

class TestAdsOverlay : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> banner;
  rf::Ref<rf::GameObject> fullScreen;
  rf::Ref<rf::Text> fullScreenTitle;
  rf::Ref<rf::GameObject> debugger;
  // One row per ad unit, in the network's order (banner, interstitial, app-open).
  std::vector<rf::Ref<rf::Text>> debuggerUnits;
  std::vector<rf::Ref<rf::Text>> debuggerStates;

  void lateUpdate() override;
  void Close();
  void CloseDebugger();
  static void reflect(rf::TypeBuilder<TestAdsOverlay>& t);

 private:
  static constexpr const char* kNoUnit = "no unit id";
  void showUnits(const rf::SimulatedAdMediation& net);
  bool paused_ = false;
  float resumeScale_ = 1;
};
