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
  // Each line names what broke the dummy: the level's own idea, not a stray landing. From
  // level 6 on the floor is a mat that breaks nothing, so it is always the hazard.
  const char* brokenBy[] = {"ground", "ground", "breaker", "glass", "BreakRagdollmakereddZo",
                            "saw", "bomb", "saw", "saw", "cannonBall",
                            "bomb", "nukeBomb", "saw", "bomb", "bomb",
                            "bomb", "cannonBall", "nukeBomb", "bomb", "saw"};
  for (int i = 0; i < 20; ++i) {
    const std::string& l = lines[size_t(i)];
    char level[16];
    std::snprintf(level, sizeof level, "level%03d won ", i + 1);
    EXPECT_EQ(l.rfind(level, 0), 0u) << l;
    EXPECT_EQ(l.substr(l.rfind(' ') + 1), brokenBy[i]) << l;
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
  EXPECT_EQ(lines[0].rfind("level070 won ", 0), 0u) << lines[0];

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
// two, played again after the wrap, end in the very state of their first pass.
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
  for (const char* level : {"level001", "level002"}) {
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
  const std::regex level(R"(level00[12] state [0-9a-f]{16})");
  EXPECT_EQ(first[0].rfind("level001 won ", 0), 0u) << first[0];
  EXPECT_TRUE(std::regex_match(first[1], level) && first[1].rfind("level001", 0) == 0) << first[1];
  EXPECT_EQ(first[2].rfind("level002 won ", 0), 0u) << first[2];
  EXPECT_TRUE(std::regex_match(first[3], level) && first[3].rfind("level002", 0) == 0) << first[3];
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
