// How a run of the built game ends from outside: signals stop it cleanly in every mode,
// and a win survives the run ending (even by SIGKILL) before the next level loads.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/play_order.h"
#include "e2e/spawn_binary.h"
#include "engine/io/prefs.h"

namespace {

const char* signalName(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGKILL"; }

// Headless, the next level loads a few hundredths of a second of real time after a win;
// a signal sent when the win is printed lands in that gap nearly always, and an attempt
// where the game got there first is told apart and made again.
TEST(RunEnd, AWinOutlivesTheRunEndingBeforeTheNextLevelLoads) {
  const std::string second = e2e::sceneFileName(e2e::playOrder().at(1) + 1);
  for (int sig : {SIGKILL, SIGTERM, SIGINT}) {
    bool landed = false;
    for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
      e2e::TempDir data;
      const std::string dir = data.path.string();
      {
        e2e::Spawned game("ragfling", "--headless --autoplay --data-dir " + dir);
        ASSERT_TRUE(game.waitFor("level001 won", 60)) << game.out();
        game.signal(sig);
        ASSERT_TRUE(game.wait(20)) << signalName(sig) << " did not end the run:\n" << game.out();
        const std::string& out = game.out();
        const size_t next = out.find("scene loaded: " + second);
        if (sig != SIGKILL) {
          const size_t stopped = out.find(std::string("stopped by ") + signalName(sig));
          ASSERT_NE(stopped, std::string::npos) << out;
          EXPECT_EQ(game.exitCode(), 0) << out;
          if (next < stopped) continue;  // the next level came first: try again
        } else {
          EXPECT_EQ(game.termSignal(), SIGKILL);
          if (next != std::string::npos) continue;
        }
      }
      landed = true;
      {
        rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
        EXPECT_EQ(prefs.get("CurrentLevel", -1), 1) << signalName(sig);
        EXPECT_EQ(prefs.get("currentLevelText", -1), 2) << signalName(sig);
      }
      auto again = e2e::run("ragfling", "--headless --seconds 2 --data-dir '" + dir + "'");
      EXPECT_EQ(again.exitCode, 0) << again.out;
      EXPECT_NE(again.out.find("scene loaded: " + second), std::string::npos) << signalName(sig) << "\n" << again.out;
      EXPECT_NE(again.out.find("as Level 2"), std::string::npos) << again.out;
    }
    EXPECT_TRUE(landed) << signalName(sig) << " always came after the next level had loaded";
  }
}

TEST(RunEnd, SignalsEndAPlainHeadlessRunCleanlyWithTheSettingsWritten) {
  for (int sig : {SIGTERM, SIGINT}) {
    e2e::TempDir data;
    {
      rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
      prefs.set("CurrentLevel", 4);
      prefs.set("currentLevelText", 9);
    }
    e2e::Spawned game("ragfling", "--headless --data-dir " + data.path.string());
    ASSERT_TRUE(game.waitFor("scene loaded: " + e2e::sceneFileName(e2e::playOrder().at(4) + 1), 60)) << game.out();
    game.signal(sig);
    ASSERT_TRUE(game.wait(20)) << signalName(sig) << " did not end the run:\n" << game.out();
    EXPECT_EQ(game.exitCode(), 0) << game.out();
    EXPECT_NE(game.out().find(std::string("stopped by ") + signalName(sig)), std::string::npos) << game.out();
    rf::PrefsStore prefs(data.path / rf::PrefsStore::kFileName);
    EXPECT_EQ(prefs.get("CurrentLevel", -1), 4);
    EXPECT_EQ(prefs.get("currentLevelText", -1), 9);
    EXPECT_EQ(prefs.get("isHapticEnabled", -1), 1) << "stored by the settings screen during the run";
  }
}

}  // namespace
