/*
 * Starts the game headless on a prepared store and reads the order of scene loads from its log:
 * splash, Gameplay, then a level. One run has an empty store, the other a stored index and number.
 */
#include <gtest/gtest.h>

#include "e2e/play_order.h"
#include "e2e/run_binary.h"
#include "engine/io/prefs.h"

namespace {

TEST(GameStart, SplashThenGameplayThenTheStoredLevel) {
  struct Row {
    int storedIndex;  // -1: empty store
    int storedNumber;
    std::string scene;  // the one the order table plays at that index
    const char* label;
  };
  const std::vector<int> order = e2e::playOrder();
  ASSERT_EQ(order.size(), 70u);
  // Index 3 and number 9 differ on purpose: the scene must follow the index and the label the
  // number.
  for (const Row& row : {Row{-1, 0, e2e::sceneFileName(order[0] + 1), "Level 1"},
                         Row{3, 9, e2e::sceneFileName(order[3] + 1), "Level 9"}}) {
    e2e::TempDir data;
    if (row.storedIndex >= 0) {
      rf::PrefsStore store(data.path / "prefs.sqlite");
      store.set("CurrentLevel", row.storedIndex);
      store.set("currentLevelText", row.storedNumber);
    }
    auto r = e2e::run("ragfling", "--headless --seconds 8 --data-dir '" + data.path.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    size_t splash = r.out.find("scene loaded: splash");
    size_t gameplay = r.out.find("scene loaded: Gameplay");
    size_t level = r.out.find("scene loaded: " + row.scene);
    // Only the level needs this check: a missing splash or Gameplay is npos and fails its
    // comparison below.
    ASSERT_NE(level, std::string::npos) << r.out;
    EXPECT_LT(splash, gameplay);
    EXPECT_LT(gameplay, level);
    EXPECT_NE(r.out.find(std::string("as ") + row.label), std::string::npos) << r.out;
  }
}

}  // namespace
