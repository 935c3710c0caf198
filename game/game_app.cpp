#include "game/game_app.h"

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/register_types.h"

namespace game {

rf::AppHooks appHooks() {
  rf::AppHooks h;
  h.setup = [](rf::Engine& engine, const rf::RunOptions&, std::string& error) {
    rf::installSystems(engine);
    registerTypes();
    // Until the scene files land: a splash that moves on to an empty Gameplay scene.
    engine.scenes().addScene("splash", [](rf::Scene& s, std::string&) {
      s.createObject("Splash");
      return true;
    });
    engine.scenes().addScene("Gameplay", [](rf::Scene& s, std::string&) {
      s.createObject("GameManager");
      return true;
    });
    return true;
  };
  h.isLevelScene = [](const std::string& name) { return name.rfind("level", 0) == 0; };
  h.levelWon = [] { return false; };
  return h;
}

}  // namespace game
