// Every level played by its stored solution, in process: until the figure breaks,
// its joints stay closed (the two pivots of a joint at most 1 cm apart) and no limb
// sinks more than 2 cm into the floor or a wall (a contact test of the pose the step
// ends in), measured after every physics step by the FigureProbe.
#include <gtest/gtest.h>

#include <ostream>

#include "e2e/level_fixture.h"
#include "engine/core/system.h"
#include "engine/physics/physics_system.h"
#include "engine/puppet/figure_probe.h"

namespace {

constexpr int kLevels = 70;
constexpr float kGap = 0.01f, kPenetration = 0.02f;

class FigureWhole : public e2e::LevelRun, public ::testing::TestWithParam<int> {};
class FigureWallHit : public e2e::LevelRun, public ::testing::Test {};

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

// Level 70's first dummy swept up into the top wall and along under it (a track of
// the tracks bench, frame by frame): a foot arrives spinning with the leg driving it
// on, and the last substep's projection turned it into the wall at a corner that
// substep's search had not seen. Before the search and the projection were run again
// after it, the step ended with the foot 2.6 cm in the wall.
TEST_F(FigureWallHit, AFootSweptIntoTheTopWallEndsEveryStepOutsideIt) {
  rf::FigureProbe& probe = engine.system<rf::FigureProbe>();
  open(70);
  probe.watchAll();
  probe.reset();
  play("level070", R"(
- { t: 0.5000, down: [0.1829, 0.2469] }
- { t: 0.5167, move: [0.1687, 0.3183] }
- { t: 0.5333, move: [0.1545, 0.3896] }
- { t: 0.5500, move: [0.1403, 0.4609] }
- { t: 0.5667, move: [0.1261, 0.5323] }
- { t: 0.5833, move: [0.1119, 0.6036] }
- { t: 0.6000, move: [0.0977, 0.6749] }
- { t: 0.6167, move: [0.0835, 0.7463] }
- { t: 0.6333, move: [0.0693, 0.8176] }
- { t: 0.6500, move: [0.0617, 0.8556] }
- { t: 0.7667, move: [0.0761, 0.8408] }
- { t: 0.7833, move: [0.0905, 0.8260] }
- { t: 0.8000, move: [0.1048, 0.8112] }
- { t: 0.8167, move: [0.1192, 0.7964] }
- { t: 0.8333, move: [0.1336, 0.7816] }
- { t: 0.8500, move: [0.1479, 0.7668] }
- { t: 0.8667, move: [0.1623, 0.7520] }
- { t: 0.8833, move: [0.1766, 0.7372] }
- { t: 0.9000, move: [0.1910, 0.7224] }
- { t: 0.9167, move: [0.2054, 0.7076] }
- { t: 0.9333, move: [0.2197, 0.6928] }
- { t: 0.9500, move: [0.2341, 0.6780] }
- { t: 0.9667, move: [0.2485, 0.6632] }
- { t: 0.9833, move: [0.2628, 0.6483] }
- { t: 1.0000, move: [0.2772, 0.6335] }
- { t: 1.0167, move: [0.2916, 0.6187] }
- { t: 1.0333, move: [0.3059, 0.6039] }
- { t: 1.0500, move: [0.3203, 0.5891] }
- { t: 1.0667, move: [0.3347, 0.5743] }
- { t: 1.0833, move: [0.3385, 0.5703] }
- { t: 1.2000, up: true }
)");
  for (int i = 0; i < 90; ++i) engine.frame();
  EXPECT_LE(probe.deepestPenetration(), kPenetration) << "penetration at " << probe.deepestAt();
  std::printf("deepest penetration %.2f cm (%s)\n", 100 * probe.deepestPenetration(), probe.deepestAt().c_str());
}

// Between the physics step and the probe: pulls the left foot 5 cm off its joint in
// one step and, when asked, severs it in the next, as bear-trap jaws closing on a foot
// open the ankle in the step before their cut is read.
class FootPull : public rf::System {
 public:
  int order() const override { return 120; }
  void fixedStep(float) override {
    if (!figure || step++ < pullAt) return;
    const int foot = figure->muscleIndex("foot.l");
    rf::PhysicsWorld& world = rf::PhysicsSystem::find()->world();
    if (step == pullAt + 1) {
      rf::Pose pose = world.bodyPose(figure->muscle(foot).body->handle());
      pose.position.x += 0.05f;
      world.teleportBody(figure->muscle(foot).body->handle(), pose);
    } else if (step == pullAt + 1 + severAfter) {
      figure->disconnectMuscleRecursive(foot);
    }
  }
  rf::Puppet* figure = nullptr;
  int pullAt = 20, severAfter = 0, step = 0;
};

// Steps from the pull to the cut (0: never cut), and whether the gap counts.
struct Cut {
  int severAfter;
  bool counted;
};
void PrintTo(const Cut& c, std::ostream* os) { *os << "severed " << c.severAfter << " steps after the pull"; }

class FigureProbeBreak : public e2e::LevelRun, public ::testing::TestWithParam<Cut> {};

// The step a figure breaks in is the break, not a gap before it; a gap in any other
// step counts, however soon the break comes after.
TEST_P(FigureProbeBreak, TheStepBeforeTheCutIsTheCutAndAnyEarlierGapCounts) {
  const Cut c = GetParam();
  rf::FigureProbe& probe = engine.system<rf::FigureProbe>();
  FootPull& pull = engine.system<FootPull>();
  open(1);
  probe.watchAll();
  probe.reset();
  pull.figure = puppets.front();
  pull.severAfter = c.severAfter ? c.severAfter : 1000;
  for (int f = 0; f < 60; ++f) engine.frame();
  if (c.counted)
    EXPECT_GT(probe.widestGap(), 0.04f);
  else
    EXPECT_LT(probe.widestGap(), 0.01f) << probe.widestGapAt();
}

INSTANTIATE_TEST_SUITE_P(Cuts, FigureProbeBreak, ::testing::Values(Cut{1, false}, Cut{2, true}, Cut{0, true}));

INSTANTIATE_TEST_SUITE_P(AllLevels, FigureWhole, ::testing::Range(1, kLevels + 1),
                         [](const auto& info) { return e2e::LevelRun::sceneName(info.param); });

}  // namespace
