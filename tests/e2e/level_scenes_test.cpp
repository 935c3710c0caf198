// The real level scenes played in process. Left alone a figure stands and nothing
// breaks; the stored solution wins; while the finger holds a figure nothing flies
// apart, and no limb leaves the play area.
#include <gtest/gtest.h>

#include "e2e/level_fixture.h"

namespace {

constexpr int kRealLevels = 5;

class LevelScenes : public e2e::LevelRun, public ::testing::TestWithParam<int> {};

TEST_P(LevelScenes, LeftAloneTheFiguresStandAndNothingBreaks) {
  open(GetParam());
  e2e::Watch w;
  for (int i = 0; i < 6 * 60; ++i) frame(w);
  EXPECT_FALSE(anyBroken());
  EXPECT_FALSE(won());
  EXPECT_LT(largestGroundImpulse(), 10.0f) << "standing presses lightly on the ground";
  for (rf::Puppet* p : puppets)
    EXPECT_NEAR(p->muscle(rf::humanoid::Head).body->position().y - p->gameObject()->transform().parent()->position().y,
                rf::humanoid::bones()[rf::humanoid::Head].pivot.y, 0.1f)
        << "still on its feet";
}

TEST_P(LevelScenes, TheSolutionWinsWithoutTearingTheHeldFigure) {
  const std::string level = sceneName(GetParam());
  open(GetParam());
  play(level);
  e2e::Watch w;
  int frames = 0;
  while (!won() && frames < 12 * 60) frame(w), ++frames;
  EXPECT_TRUE(won()) << "not won in 12 s";
  std::printf("%s won after %.2f s, largest ground impulse %.1f N*s\n", level.c_str(), frames / 60.0,
              largestGroundImpulse());
  EXPECT_TRUE(w.finite);
  // The light dummy keeps up with the finger, so no limb may outrun a finger at its
  // fastest: 8 screen heights a second, some 85 units/s at the figure's depth.
  EXPECT_LT(w.maxSpeed, 85.0f) << "a held limb flew off";
  EXPECT_LT(w.maxStretch, 2.0f) << "a joint came apart before the break";
  EXPECT_LT(w.pastWall, 0.1f) << "a limb went into a wall";
  EXPECT_GT(w.minY, -0.15f) << "a limb went into the ground";
}

INSTANTIATE_TEST_SUITE_P(RealLevels, LevelScenes, ::testing::Range(1, kRealLevels + 1),
                         [](const auto& info) { return e2e::LevelRun::sceneName(info.param); });

}  // namespace
