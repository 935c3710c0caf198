// The built game playing its levels by their stored solutions: each level is won in
// turn and the progress is stored, also across the wrap from the last level to the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "e2e/play_order.h"

namespace {

std::vector<std::string> levelLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (std::regex_match(l, std::regex(R"(level\d{3} (won \d+\.\d\d s( by \w+)?|not won))"))) lines.push_back(l);
  return lines;
}

TEST(Autoplay, TheRealLevelsAreWonInTurnByTheirOwnIdeaAndTheProgressIsStored) {
  e2e::TempDir data;
  auto r = e2e::run("ragfling", "--headless --autoplay --levels 20 --data-dir '" + data.path.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const auto lines = levelLines(r.out);
  ASSERT_EQ(lines.size(), 20u) << r.out;
  // Each line names what broke the dummy: the level's own idea, not a stray landing (only
  // the first levels and the slam placeholders have a floor that breaks). Scenes come in
  // the order of the Gameplay table.
  const std::map<int, std::string> brokenBy = {
      {1, "ground"}, {2, "ground"}, {3, "spikeBed"}, {4, "glass"}, {5, "tub"}, {6, "saw"},
      {7, "bomb"}, {8, "saw"}, {9, "saw"}, {10, "cannonBall"}, {11, "bomb"}, {12, "nukeBomb"}, {13, "saw"},
      {14, "bomb"}, {15, "bomb"}, {16, "bomb"}, {17, "cannonBall"}, {18, "nukeBomb"}, {19, "bomb"},
      {20, "saw"}, {21, "socket"}, {22, "toaster"}, {23, "tower"}, {24, "laser"}, {25, "molotov"},
      {26, "fire"}, {27, "socket"}, {28, "car"}, {29, "tower"}, {30, "toaster"}, {31, "laser"},
      {32, "molotov"}, {43, "saw"}, {44, "bomb"}, {45, "spikes"}, {46, "drums"}, {47, "saw"}, {48, "bomb"},
      {49, "saw"}, {50, "socket"}, {51, "drums"}, {52, "saw"}, {53, "bomb"}, {54, "saw"}, {55, "laser"},
      {56, "tower"}, {57, "saw"}, {58, "molotov"}, {59, "bomb"}, {60, "cannonBall"}, {61, "saw"},
      {62, "laser"}, {63, "bomb"}, {64, "bomb"}, {65, "saw"}, {66, "saw"}, {67, "nukeBomb"}, {68, "bomb"},
      {69, "cannonBall"}, {70, "saw"}};
  const std::vector<int> order = e2e::playOrder();
  ASSERT_GE(order.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    const std::string& l = lines[i];
    char level[16];
    std::snprintf(level, sizeof level, "level%03d won ", order[i] + 1);
    EXPECT_EQ(l.rfind(level, 0), 0u) << l;
    const auto kind = brokenBy.find(order[i] + 1);
    if (kind != brokenBy.end()) EXPECT_EQ(l.substr(l.rfind(' ') + 1), kind->second) << l;
  }
  EXPECT_NE(r.out.find("won 20 of 20 levels"), std::string::npos) << r.out;

  rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
  EXPECT_EQ(prefs.get("CurrentLevel", -1), 20);
  EXPECT_EQ(prefs.get("currentLevelText", -1), 21);
}

TEST(Autoplay, TheLastLevelWrapsToTheFirstWhileTheNumberGoesOn) {
  e2e::TempDir data;
  {
    rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
    prefs.set("CurrentLevel", 69);
    prefs.set("currentLevelText", 70);
  }
  auto r = e2e::run("ragfling", "--headless --autoplay --levels 1 --data-dir '" + data.path.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const auto lines = levelLines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  const std::vector<int> order = e2e::playOrder();
  ASSERT_EQ(order.size(), 70u);
  char last[16];
  std::snprintf(last, sizeof last, "level%03d won ", order[69] + 1);
  EXPECT_EQ(lines[0].rfind(last, 0), 0u) << lines[0];

  rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
  EXPECT_EQ(prefs.get("CurrentLevel", -1), 0);
  EXPECT_EQ(prefs.get("currentLevelText", -1), 71);
}

// State lines by level, in the order printed ("level007 state HEX").
std::map<std::string, std::vector<std::string>> stateLines(const std::string& out) {
  std::map<std::string, std::vector<std::string>> byLevel;
  std::istringstream in(out);
  std::smatch m;
  for (std::string l; std::getline(in, l);)
    if (std::regex_match(l, m, std::regex(R"((level\d{3}) state ([0-9a-f]{16}))"))) byLevel[m[1]].push_back(m[2]);
  return byLevel;
}

std::vector<std::string> lastLines(const std::string& out, size_t n) {
  std::vector<std::string> all;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) all.push_back(l);
  return {all.end() - long(std::min(n, all.size())), all.end()};
}

// Every level's stored solution still wins when the levels are played in a row, as the
// game plays them (each level starts from what the ones before left behind); the first
// two in play order, played again after the wrap, end in the very state of their first pass.
TEST(Autoplay, EveryLevelIsWonInARowAndALevelPlayedAgainEndsAlike) {
  e2e::TempDir data;
  auto r = e2e::run("ragfling", "--headless --autoplay --levels 72 --state-hash --log-level warn --data-dir '" +
                                    data.path.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::string notWon;
  for (const std::string& l : levelLines(r.out))
    if (l.find("not won") != std::string::npos) notWon += l + "\n";
  EXPECT_EQ(notWon, "");
  const auto states = stateLines(r.out);
  EXPECT_EQ(states.size(), 70u);
  const std::vector<int> order = e2e::playOrder();
  ASSERT_EQ(order.size(), 70u);
  for (const std::string& level : {e2e::sceneFileName(order[0] + 1), e2e::sceneFileName(order[1] + 1)}) {
    auto it = states.find(level);
    ASSERT_NE(it, states.end()) << level;
    ASSERT_EQ(it->second.size(), 2u) << level;
    EXPECT_EQ(it->second[0], it->second[1]) << level << ": the second pass ends elsewhere";
  }
  const auto last = lastLines(r.out, 2);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_TRUE(std::regex_match(last[0], std::regex("state [0-9a-f]{16}"))) << last[0];
  EXPECT_EQ(last[1], "won 72 of 72 levels");
}

// The same run gives the same hashes in another process, and each level's line follows
// its result.
TEST(Autoplay, StateHashesAreTheSameAcrossRuns) {
  auto play = [] {
    e2e::TempDir data;
    auto r = e2e::run("ragfling",
                      "--headless --autoplay --levels 2 --state-hash --log-level warn --data-dir '" +
                          data.path.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return lastLines(r.out, 6);
  };
  const auto first = play();
  ASSERT_EQ(first.size(), 6u);
  const std::vector<int> order = e2e::playOrder();
  ASSERT_GE(order.size(), 2u);
  const std::string one = e2e::sceneFileName(order[0] + 1), two = e2e::sceneFileName(order[1] + 1);
  const std::regex level(R"(level\d{3} state [0-9a-f]{16})");
  EXPECT_EQ(first[0].rfind(one + " won ", 0), 0u) << first[0];
  EXPECT_TRUE(std::regex_match(first[1], level) && first[1].rfind(one, 0) == 0) << first[1];
  EXPECT_EQ(first[2].rfind(two + " won ", 0), 0u) << first[2];
  EXPECT_TRUE(std::regex_match(first[3], level) && first[3].rfind(two, 0) == 0) << first[3];
  EXPECT_TRUE(std::regex_match(first[4], std::regex("state [0-9a-f]{16}"))) << first[4];
  EXPECT_EQ(first[5], "won 2 of 2 levels");
  EXPECT_EQ(play(), first);
}

// The figure prefab is generated from the humanoid rig; a rig change without a new
// prefab would leave the levels' figure behind the one the code builds.
TEST(FigurePrefab, TheStoredPrefabIsWhatTheRigGives) {
  auto r = e2e::run("ragfling-tool", "figure-prefab");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::ifstream in(rf::assetPath("prefabs/figure.yaml"));
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(stored.str(), r.out) << "assets/prefabs/figure.yaml is stale: run ragfling-tool figure-prefab "
                                    "--out assets/prefabs/figure.yaml";
}

}  // namespace
