// A level's simulation depends only on its scene, its input and its seed: played again
// in the same process, after other levels, it ends in the same state to the bit; played
// with other input it does not.
#include <gtest/gtest.h>

#include "e2e/level_fixture.h"
#include "engine/app/state_probe.h"
#include "game/game_app.h"

namespace {

constexpr int kFrames = 160;  // level 1's solution wins at about 1.7 s; the countdown runs on

TEST(Determinism, ALevelPlayedAgainInOneProcessEndsInTheSameState) {
  e2e::LevelRun run;
  rf::Engine& engine = run.engine;
  const rf::GameStateHash game = game::appHooks().hashGameState;
  auto enter = [&](const std::string& level) {
    for (int i = 0; i < 10 && engine.scenes().activeScene()->name() != level; ++i) engine.frame();
    ASSERT_EQ(engine.scenes().activeScene()->name(), level);
  };
  auto pass = [&](const std::string& track) {
    run.play("level001", track);
    engine.runFrames(kFrames);
    return rf::hashSimulatedState(engine, game);
  };

  // Level 1 won, the game moving on to the second level by itself, a figure there
  // grabbed and held, and back to level 1.
  const std::string second = e2e::sceneFileName(e2e::playOrder().at(1) + 1);
  auto onToLevel2AndBack = [&](const std::string& track) {
    for (int i = 0; i < 600 && engine.scenes().activeScene()->name() != second; ++i) engine.frame();
    ASSERT_EQ(engine.scenes().activeScene()->name(), second);
    run.play(second, track);
    engine.runFrames(150);
    GameManager::instance->prevLevel();
    enter("level001");
  };
  // The figure grabbed and held where it stands, limp, until just before the level is
  // left: it moves, but nothing breaks it, so no win of the second level carries over.
  const std::string grabAndHold =
      "- { t: 0.30, down: [0.450, 0.35] }\n"
      "- { t: 2.30, up: true }\n";

  rf::Prefs::setInt("CurrentLevel", 0);
  rf::Prefs::setInt("currentLevelText", 1);
  ASSERT_TRUE(engine.scenes().loadNow("Gameplay")) << engine.scenes().lastError();
  enter("level001");
  const uint64_t first = pass({});
  ASSERT_TRUE(run.won());

  onToLevel2AndBack(grabAndHold);
  EXPECT_EQ(pass({}), first) << "the second pass of level001";

  onToLevel2AndBack(grabAndHold);
  EXPECT_NE(pass(grabAndHold), first) << "other input, other state";
}

}  // namespace
