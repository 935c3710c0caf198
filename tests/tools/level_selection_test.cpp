/*
 * Checks how level arguments become play indices. Positions count from 1 and scene names go
 * through the order table, while the result holds indices from 0, sorted and without repeats. A
 * bad argument gives an error text instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/level_selection.h"

namespace {

// A five-level table played out of scene order: index i plays scene order[i] + 1.
const std::vector<int> kOrder = {4, 0, 2, 1, 3};

std::vector<int> pick(const std::vector<std::string>& args) {
  std::vector<int> out;
  std::string error;
  EXPECT_TRUE(tools::selectLevels(args, kOrder, out, error)) << error;
  return out;
}

TEST(LevelSelection, NoneMeansAllInPlayOrder) { EXPECT_EQ(pick({}), (std::vector<int>{0, 1, 2, 3, 4})); }

TEST(LevelSelection, PositionsRangesAndScenesMixInPlayOrderWithoutRepeats) {
  EXPECT_EQ(pick({"2-3"}), (std::vector<int>{1, 2}));
  // Sorted by play order, not by the order of the arguments.
  EXPECT_EQ(pick({"5", "1"}), (std::vector<int>{0, 4}));
  // level001 is played second, level005 first.
  EXPECT_EQ(pick({"level001,level005"}), (std::vector<int>{0, 1}));
  // All three arguments land on indices 0 and 1: level001 is scene index 0, found at kOrder[1].
  EXPECT_EQ(pick({"1-2", "level001", "2"}), (std::vector<int>{0, 1}));
}

TEST(LevelSelection, BadArgumentsAreNamedAndLeaveTheSelection) {
  const struct {
    std::string arg, says;
  } cases[] = {
      {"0", "'0' is outside the play positions 1-5"},
      {"6", "'6' is outside the play positions 1-5"},
      {"2-9", "'2-9' is outside"},
      {"4-2", "'4-2' is an empty range"},
      {"abc", "'abc' is not a play position (7), a range (1-10) or a scene name (level007)"},
      {"1-", "'1-' is not a play position"},
      {"-3", "'-3' is outside the play positions"},
      {"levelx", "'levelx' is not a scene name"},
      {"level009", "'level009' is not in the play order table"},
  };
  for (const auto& c : cases) {
    // The 42 is a marker. The valid "1" comes before the bad argument, so a selection written as
    // it is parsed would overwrite it.
    std::vector<int> out = {42};
    std::string error;
    EXPECT_FALSE(tools::selectLevels({"1", c.arg}, kOrder, out, error)) << c.arg;
    EXPECT_EQ(error.rfind("LEVELS: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out, std::vector<int>{42}) << c.arg;
  }
}

}  // namespace
