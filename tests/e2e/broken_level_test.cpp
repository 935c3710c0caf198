// A level scene file with an error, in a copy of the shipped assets: the game skips it
// and keeps the store off it, and autoplay names it so CI fails.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/run_binary.h"
#include "engine/io/prefs.h"

namespace {

struct BrokenLevel002 : ::testing::Test {
  e2e::TempDir assets, data;
  BrokenLevel002() {
    std::filesystem::copy(RAGFLING_SOURCE_DIR "/assets", assets.path, std::filesystem::copy_options::recursive);
    std::ofstream(assets.path / "scenes/level002.yaml") << "scene: level002\n"
                                                           "objects:\n"
                                                           "  - name: Camera\n"
                                                           "    components:\n"
                                                           "      - Camera: { fieldOfVeiw: 60 }\n";
  }
  e2e::Run play(const std::string& args) {
    return e2e::run("ragfling", "--headless " + args + " --assets '" + assets.path.string() + "' --data-dir '" +
                                    data.path.string() + "'");
  }
  int stored(const char* key) {
    rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
    return static_cast<int>(prefs.get(key, -1));
  }
};

TEST_F(BrokenLevel002, AutoplayReportsItNotLoadedPlaysOnAndFails) {
  auto r = play("--autoplay --levels 3");
  EXPECT_NE(r.exitCode, 0) << r.out;
  const size_t first = r.out.find("\nlevel001 won ");
  const size_t broken = r.out.find("\nlevel002 not loaded: ");
  const size_t third = r.out.find("\nlevel003 won ");
  ASSERT_NE(broken, std::string::npos) << r.out;
  EXPECT_LT(first, broken) << r.out;
  EXPECT_LT(broken, third) << r.out;
  const std::string line = r.out.substr(broken + 1, r.out.find('\n', broken + 1) - broken - 1);
  EXPECT_NE(line.find("level002.yaml:5"), std::string::npos) << line;
  EXPECT_NE(line.find("fieldOfVeiw"), std::string::npos) << line;
  EXPECT_NE(r.out.find("won 2 of 3 levels"), std::string::npos) << r.out;
  EXPECT_EQ(stored("CurrentLevel"), 3);
  EXPECT_EQ(stored("currentLevelText"), 3) << "the skipped level took no number";
}

TEST_F(BrokenLevel002, AStoredIndexOnItMovesOnAtStartUp) {
  {
    rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
    prefs.set("CurrentLevel", 1);
    prefs.set("currentLevelText", 2);
  }
  auto r = play("--seconds 3");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("level002 (index 1) cannot be loaded and is skipped"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene loaded: level003"), std::string::npos) << r.out;
  EXPECT_EQ(stored("CurrentLevel"), 2);
  auto again = play("--seconds 3");
  EXPECT_EQ(again.out.find("level002"), std::string::npos) << "the next start goes straight on:\n" << again.out;
}

}  // namespace
