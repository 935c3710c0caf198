#include <gtest/gtest.h>

#include "e2e/run_binary.h"
#include "engine/io/prefs.h"

namespace {

TEST(GameStart, SplashThenGameplayThenTheStoredLevel) {
  struct Row {
    int storedIndex;  // -1: empty store
    int storedNumber;
    const char* scene;
    const char* label;
  };
  for (Row row : {Row{-1, 0, "level001", "Level 1"}, Row{3, 9, "level004", "Level 9"}}) {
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
    size_t level = r.out.find(std::string("scene loaded: ") + row.scene);
    ASSERT_NE(level, std::string::npos) << r.out;
    EXPECT_LT(splash, gameplay);
    EXPECT_LT(gameplay, level);
    EXPECT_NE(r.out.find(std::string("as ") + row.label), std::string::npos) << r.out;
  }
}

}  // namespace
