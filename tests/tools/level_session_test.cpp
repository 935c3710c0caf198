// The naive player's view of a level: which limbs it may aim at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/physics/collider.h"
#include "game/game_manager.h"
#include "game/play_order.h"
#include "ragdoll/ragdoll_ref.h"
#include "tools/level_session.h"

namespace {

// Play index of a scene, from the order table.
int indexOf(int sceneNumber) {
  const int index = game::playIndexOfScene(sceneNumber);
  EXPECT_GE(index, 0) << "scene " << sceneNumber << " is not in the order table";
  return std::max(index, 0);
}

// level002: two dummies, the left one first in the scene.
TEST(LevelSession, AimsOnlyAtFiguresStillWholeAndAtAllOnceNoneIs) {
  const int index = indexOf(2);
  tools::LevelSession s;
  std::string error;
  ASSERT_TRUE(s.open(index, error)) << error;
  EXPECT_EQ(s.figureCount(), 2);
  ASSERT_EQ(s.limbPoints().size(), 32u);

  std::vector<RagdollRef*> refs = rf::findObjectsOfType<RagdollRef>();
  ASSERT_EQ(refs.size(), 2u);
  RagdollRef* left = refs[0]->ragdollNumber == 1 ? refs[0] : refs[1];
  RagdollRef* right = left == refs[0] ? refs[1] : refs[0];
  left->isbreakerOnly = true;
  const std::vector<rf::vec2> whole = s.limbPoints();
  ASSERT_EQ(whole.size(), 16u);
  for (rf::vec2 p : whole) EXPECT_GT(p.x, 0.5f) << "only the right dummy is left to aim at";

  right->isbreakerOnly = true;
  EXPECT_EQ(s.limbPoints().size(), 32u);
}

// The naive player presses what the level's drag controller pulls: a forcePointNotForce
// level pulls only its spike bars, a soft-body level adds the soft body to the limbs, and
// a plain level offers the limbs alone.
TEST(LevelSession, GrabsWhatTheLevelsDragControllerPulls) {
  struct Case {
    int scene;
    const char* what;
  };
  for (const Case c : {Case{36, "spike bars only"}, Case{39, "spike bars only"}, Case{34, "limbs and the jelly"},
                       Case{1, "limbs"}}) {
    SCOPED_TRACE(std::string("level ") + std::to_string(c.scene) + ": " + c.what);
    tools::LevelSession s;
    std::string error;
    ASSERT_TRUE(s.open(indexOf(c.scene), error)) << error;
    const std::vector<rf::vec2> limbs = s.limbPoints(), grabs = s.grabPoints();
    size_t spikes = 0;
    for (rf::Collider* col : rf::findObjectsOfType<rf::Collider>())
      if (col->gameObject()->name() == "spike") ++spikes;
    if (c.scene == 36 || c.scene == 39) {
      ASSERT_GT(spikes, 0u);
      ASSERT_FALSE(grabs.empty());
      EXPECT_LE(grabs.size(), spikes);
      for (rf::vec2 p : grabs)
        for (rf::vec2 l : limbs) EXPECT_NE(p, l) << "a limb is offered where only the bars are pulled";
    } else if (c.scene == 34) {
      EXPECT_EQ(grabs.size(), limbs.size() + 1);
    } else {
      EXPECT_EQ(grabs, limbs);
    }
    EXPECT_EQ(grabs, s.grabPoints()) << "the same points on every call";
  }
}

// The rate-us popup comes up at level 20 (the remote default) and would take the naive
// player's touches there; the session plays as one who has rated already.
TEST(LevelSession, TheRateUsPopupStaysAwayFromTheLevelItWouldCover) {
  tools::LevelSession s;
  std::string error;
  ASSERT_TRUE(s.open(19, error)) << error;
  for (int f = 0; f < 30; ++f) s.frame();
  ASSERT_TRUE(GameManager::instance && GameManager::instance->rateUs);
  EXPECT_FALSE(GameManager::instance->rateUs->activeSelf());
}

// The playtest and the benches play levels in process; what the level writes (the
// stored level, the analytics queue) must land in the session's own folder, never in
// the player's.
TEST(LevelSession, WritesNothingIntoThePlayersDataFolder) {
  const std::filesystem::path players = rf::dataDir();  // under the suite's own XDG folder
  std::error_code ec;
  std::filesystem::remove_all(players, ec);  // whatever a test before wrote in this process
  {
    tools::LevelSession s;
    EXPECT_NE(rf::dataDir(), players);
    std::string error;
    ASSERT_TRUE(s.open(0, error)) << error;
    for (int f = 0; f < 30; ++f) s.frame();
    ASSERT_TRUE(rf::Prefs::flush());
  }
  EXPECT_EQ(rf::dataDir(), players);
  EXPECT_FALSE(std::filesystem::exists(players / "analytics.sqlite", ec));
  EXPECT_FALSE(std::filesystem::exists(players / "prefs.sqlite", ec));
}

}  // namespace
