#include "game/game_app.h"

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/file_error.h"
#include "engine/io/paths.h"
#include "engine/io/scene_list.h"
#include "engine/platform/ad_mediation.h"
#include "engine/platform/deployment.h"
#include "engine/platform/event_uploader.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/reachability.h"
#include "engine/platform/remote_config.h"
#include "game/game_manager.h"
#include "game/register_types.h"

namespace game {
namespace {

// The stored solutions play the levels, not the popups: an autoplay run answers the
// rate-us popup with "not now" the moment it opens, as a player in a hurry would.
class AutoplayDismissesRateUs final : public rf::System {
 public:
  void afterUpdate(float) override {
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->rateUs && gm->rateUs->activeSelf()) gm->rateUs->setActive(false);
  }
};

}  // namespace

rf::AppHooks appHooks() {
  rf::AppHooks h;
  h.setup = [](rf::Engine& engine, const rf::RunOptions& opt, std::string& error) {
    rf::installSystems(engine);
    rf::MainThread::attach(engine);
    if (opt.autoplay) engine.addSystem(std::make_unique<AutoplayDismissesRateUs>());
    rf::DesktopReachability::setForcedOffline(opt.offline);
    // A headless run (tests, benches, autoplay) plays the same on a machine with no
    // network interface up: it counts as online unless --offline says otherwise.
    static rf::FixedReachability headlessOnline;
    rf::Reachability::setCurrent(engine.headless() && !opt.offline ? &headlessOnline : nullptr);
    rf::DesktopRemoteConfig::setOffline(opt.offline);
    // In a window the player closes a test ad; headless, or in an autoplay run with
    // nobody to close it, it closes at the next frame.
    if (auto* ads = dynamic_cast<rf::SimulatedAdMediation*>(&rf::AdMediation::current())) {
      const auto& d = rf::DeploymentSettings::current();
      ads->settings().closeAfterSeconds = engine.headless() || opt.autoplay ? 0 : -1;
      ads->settings().fillRate = d.testAdsFillRate;
      ads->settings().latencySeconds = d.testAdsLatency;
      ads->settings().errorCode = d.testAdsErrorCode;
    }
    // The queue goes to the collector while the game runs; offline it simply grows.
    const std::string& collector = rf::DeploymentSettings::current().collectorUrl;
    if (!collector.empty() && !opt.offline) {
      rf::EventUploader::Options o;
      o.idlePoll = std::chrono::milliseconds(250);
      engine.addSystem(std::make_unique<rf::EventUploadSystem>(rf::dataDir(), collector, o));
    }
    registerTypes();
    std::vector<rf::FileError> errors;
    if (!rf::useSceneFiles(engine.scenes(), errors)) {
      error = rf::formatErrors(errors);
      return false;
    }
    return true;
  };
  h.isLevelScene = [](const std::string& name) { return name.rfind("level", 0) == 0; };
  h.levelWon = [] { return GameManager::instance && GameManager::instance->isWin; };
  h.wonBy = [] { return GameManager::instance ? GameManager::instance->wonBy : std::string(); };
  h.skipLevel = [] {
    if (GameManager::instance) GameManager::instance->advanceLevel();
  };
  h.hashGameState = [](rf::StateHasher& s) {
    const GameManager* gm = GameManager::instance.get();
    s.add(gm != nullptr);
    if (!gm) return;
    s.add(gm->isWin);
    s.add(gm->startTimer);
    s.add(gm->timer);
    s.add(GameManager::currentLevel());
  };
  return h;
}

}  // namespace game
