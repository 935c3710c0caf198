// Every level played by its stored solution, in process: until the figure breaks,
// its joints stay closed (the two pivots of a joint at most 1 cm apart) and no limb
// sinks more than 2 cm into the floor or a wall (Bullet's contact distances), measured
// after every physics step by the FigureProbe.
#include <gtest/gtest.h>

#include "e2e/level_fixture.h"
#include "engine/puppet/figure_probe.h"

namespace {

constexpr int kLevels = 70;
constexpr float kGap = 0.01f, kPenetration = 0.02f;

class FigureWhole : public e2e::LevelRun, public ::testing::TestWithParam<int> {};

TEST_P(FigureWhole, TheStoredSolutionKeepsJointsClosedAndLimbsOutOfTheFloor) {
  const std::string level = sceneName(GetParam());
  rf::FigureProbe& probe = engine.system<rf::FigureProbe>();
  open(GetParam());
  probe.watchAll();
  probe.reset();
  play(level);
  int frames = 0;
  while (!won() && frames < 8 * 60) engine.frame(), ++frames;
  for (int i = 0; i < 60; ++i) engine.frame();  // the pieces land
  EXPECT_TRUE(won()) << level << " not won";
  EXPECT_LE(probe.widestGap(), kGap) << "joint gap at " << probe.widestGapAt();
  EXPECT_LE(probe.deepestPenetration(), kPenetration) << "penetration at " << probe.deepestAt();
  std::printf("%s: widest joint gap %.2f cm (%s), deepest penetration %.2f cm (%s)\n", level.c_str(),
              100 * probe.widestGap(), probe.widestGapAt().c_str(), 100 * probe.deepestPenetration(),
              probe.deepestAt().c_str());
}

INSTANTIATE_TEST_SUITE_P(AllLevels, FigureWhole, ::testing::Range(1, kLevels + 1),
                         [](const auto& info) { return e2e::LevelRun::sceneName(info.param); });

}  // namespace
