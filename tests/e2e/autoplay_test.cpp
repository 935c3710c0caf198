// The built game playing its levels by their stored solutions: each level is won in
// turn and the progress is stored, also across the wrap from the last level to the first.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

// Every level's stored solution still wins when the levels are played in a row, as the
// game plays them (each level starts from what the ones before left behind).
TEST(Autoplay, EveryLevelIsWonOnceInARow) {
  e2e::TempDir data;
  auto r = e2e::run("ragfling", "--headless --autoplay --data-dir '" + data.path.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::string notWon;
  for (const std::string& l : levelLines(r.out))
    if (l.find("not won") != std::string::npos) notWon += l + "\n";
  EXPECT_EQ(notWon, "");
  EXPECT_NE(r.out.find("won 70 of 70 levels"), std::string::npos) << r.out;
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
