// The stapler levels: the dummy is caged, so their stored solutions must win through the
// stapler - it catches the spike the hand posts and sets it down inside the cage - and
// not by the spike reaching him some other way.
#include <gtest/gtest.h>

#include "e2e/level_fixture.h"
#include "hazards/saws.h"

namespace {

class StaplerLevels : public e2e::LevelRun, public ::testing::TestWithParam<int> {};

TEST_P(StaplerLevels, TheSolutionWinsOnlyAfterTheStaplerSetTheSpikeDown) {
  open(GetParam());
  play(sceneName(GetParam()));
  auto* staple = rf::findObjectOfType<stapler>();
  rf::GameObject* spike = rf::GameObject::find("spike");
  ASSERT_TRUE(staple && spike && staple->secStone);

  bool caught = false, setDown = false;
  e2e::Watch w;
  for (int i = 0; i < 6 * 60 && !won(); ++i) {
    const bool wasClosed = staple->closeonce;
    frame(w);
    caught = caught || (staple->closeonce && staple->col.get() == spike);
    if (wasClosed && !staple->closeonce) {
      EXPECT_FALSE(anyBroken()) << "the dummy broke before the catch was set down";
      setDown = staple->col.get() == spike;
    }
  }
  EXPECT_TRUE(won());
  EXPECT_TRUE(caught) << "the stapler never caught the spike";
  EXPECT_TRUE(setDown) << "the stapler never set the spike down";
}

INSTANTIATE_TEST_SUITE_P(Levels, StaplerLevels, ::testing::Values(9, 11));

}  // namespace
