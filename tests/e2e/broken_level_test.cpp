// A level scene file with an error, in a copy of the shipped assets: the game skips it
// and keeps the store off it, and autoplay names it so CI fails. The broken one is the
// second in play order, between two good ones.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/play_order.h"
#include "e2e/run_binary.h"
#include "engine/io/prefs.h"

namespace {

// Each test gets its own copy of the asset tree, so overwriting a scene leaves the source assets
// as they were. Members are initialised in declaration order, so `order` must stay above the three
// names read from it; at() throws if the play order has fewer than three levels.
struct BrokenSecondLevel : ::testing::Test {
  e2e::TempDir assets, data;
  const std::vector<int> order = e2e::playOrder();
  const std::string first = e2e::sceneFileName(order.at(0) + 1), second = e2e::sceneFileName(order.at(1) + 1),
                    third = e2e::sceneFileName(order.at(2) + 1);
  BrokenSecondLevel() {
    std::filesystem::copy(RAGFLING_SOURCE_DIR "/assets", assets.path, std::filesystem::copy_options::recursive);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // game starts. The misspelt key sits on the fifth line of the scene, which is the ":5" the
    // test looks for.
    std::ofstream(assets.path / "scenes" / (second + ".yaml")) << "scene: " << second
                                                               << "\n"
                                                                  "objects:\n"
                                                                  "  - name: Camera\n"
                                                                  "    components:\n"
                                                                  "      - Camera: { fieldOfVeiw: 60 }\n";
  }
  e2e::Run play(const std::string& args) {
    return e2e::run("ragfling", "--headless " + args + " --assets '" + assets.path.string() + "' --data-dir '" +
                                    data.path.string() + "'");
  }
  // Opens the store anew on each call and so reads what the game process left on disk; -1 means
  // the key is absent.
  int stored(const char* key) {
    rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
    return static_cast<int>(prefs.get(key, -1));
  }
};

TEST_F(BrokenSecondLevel, AutoplayReportsItNotLoadedPlaysOnAndFails) {
  auto r = play("--autoplay --levels 3");
  EXPECT_NE(r.exitCode, 0) << r.out;
  const size_t won1 = r.out.find("\n" + first + " won ");
  const size_t broken = r.out.find("\n" + second + " not loaded: ");
  const size_t won3 = r.out.find("\n" + third + " won ");
  // A missing first win is npos, the largest size_t, and fails the first comparison below. A
  // missing third win would pass the second one, so the count "won 2 of 3 levels" is what demands
  // it.
  ASSERT_NE(broken, std::string::npos) << r.out;
  EXPECT_LT(won1, broken) << r.out;
  EXPECT_LT(broken, won3) << r.out;
  // `broken` is the newline before the message. With newlines at 10 and 50 this takes 39
  // characters from 11, the line without either newline.
  const std::string line = r.out.substr(broken + 1, r.out.find('\n', broken + 1) - broken - 1);
  EXPECT_NE(line.find(second + ".yaml:5"), std::string::npos) << line;
  EXPECT_NE(line.find("fieldOfVeiw"), std::string::npos) << line;
  EXPECT_NE(r.out.find("won 2 of 3 levels"), std::string::npos) << r.out;
  // The index passes all three levels, 0 to 3, while the number goes from 1 to 3 for the two wins.
  EXPECT_EQ(stored("CurrentLevel"), 3);
  EXPECT_EQ(stored("currentLevelText"), 3) << "the skipped level took no number";
}

TEST_F(BrokenSecondLevel, AStoredIndexOnItMovesOnAtStartUp) {
  {
    // The inner block closes the store before the game process opens the same file.
    rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
    prefs.set("CurrentLevel", 1);
    prefs.set("currentLevelText", 2);
  }
  auto r = play("--seconds 3");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(second + " (index 1) cannot be loaded and is skipped"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene loaded: " + third), std::string::npos) << r.out;
  EXPECT_EQ(stored("CurrentLevel"), 2);
  // Same data folder, so this start reads index 2 and has no reason to name the broken scene.
  auto again = play("--seconds 3");
  EXPECT_EQ(again.out.find(second), std::string::npos) << "the next start goes straight on:\n" << again.out;
}

}  // namespace
