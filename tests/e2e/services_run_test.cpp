// The online services in a real headless run: the analytics vocabulary in order, the
// interstitial offered between levels, and the SDK key kept out of every log line, every
// file the game writes and every screenshot.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "e2e/run_binary.h"
#include "engine/platform/event_store.h"

namespace {

struct KeyedRun {
  e2e::Run run;
  std::filesystem::path data, shots;
  bool screenshots = true;
};

// Three autoplayed levels with `key` as the SDK key in the environment and a config that
// offers an interstitial at every level change.
KeyedRun playThreeLevels(const std::filesystem::path& dir, const std::string& key) {
  const auto config = dir / "config.json";
  { std::ofstream(config) << R"({"RateUs_Value": 50, "inter_frequencyValue": 0})"; }
  setenv("RAGFLING_MEDIATION_SDK_KEY", key.c_str(), 1);
  setenv("RAGFLING_INTERSTITIAL_UNIT", "0123456789abcdef", 1);
  setenv("RAGFLING_CONFIG_URL", ("file:" + config.string()).c_str(), 1);
  KeyedRun k{{}, dir / "data", dir / "shots"};
  const std::string args = "--headless --autoplay --levels 3 --log-level trace --data-dir " + k.data.string();
  k.run = e2e::run("ragfling", args + " --screenshot-dir " + k.shots.string());
  if (k.run.exitCode == 2 && k.run.out.find("no offscreen OpenGL") != std::string::npos) {
    k.screenshots = false;
    std::filesystem::remove_all(k.data);
    k.run = e2e::run("ragfling", args);
  }
  unsetenv("RAGFLING_MEDIATION_SDK_KEY");
  unsetenv("RAGFLING_INTERSTITIAL_UNIT");
  unsetenv("RAGFLING_CONFIG_URL");
  return k;
}

std::string bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::string, std::string> pictures(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& f : std::filesystem::directory_iterator(dir)) out[f.path().filename().string()] = bytes(f.path());
  return out;
}

TEST(ServicesRun, ThreeLevelsLeaveTheirEventsInOrderAndTheKeyNowhere) {
  e2e::TempDir tmp;
  const std::string key = "Zk3-" + std::string(80, 'q') + "_x";
  ASSERT_EQ(key.size(), 86u);
  std::filesystem::create_directories(tmp.path / "a");
  const KeyedRun a = playThreeLevels(tmp.path / "a", key);
  ASSERT_EQ(a.run.exitCode, 0) << a.run.out;

  // Not in any log line, not in any file of the data folder (the queue included).
  EXPECT_EQ(a.run.out.find(key), std::string::npos) << "the SDK key reached the log";
  EXPECT_EQ(a.run.out.find(key.substr(0, 20)), std::string::npos);
  EXPECT_EQ(a.run.out.find(key.substr(key.size() - 20)), std::string::npos);
  for (const auto& f : std::filesystem::recursive_directory_iterator(a.data))
    if (f.is_regular_file()) EXPECT_EQ(bytes(f.path()).find(key.substr(0, 20)), std::string::npos) << f.path();

  std::vector<std::string> seen;
  for (const auto& e : rf::EventStore(a.data / rf::EventStore::kFileName).pending())
    if (e.service != "attribution" && e.name != "ad_impression" && e.name != "user_property")
      seen.push_back(e.service + " " + e.name);
  auto at = [&](const std::string& s, long from = 0) {
    return std::find(seen.begin() + std::min<long>(from, seen.size()), seen.end(), s) - seen.begin();
  };
  const long end = static_cast<long>(seen.size());
  std::vector<std::string> levelEvents;
  for (const auto& s : seen)
    if (s.rfind("analytics Start_Level_", 0) == 0 || s.rfind("analytics Complete_Level_", 0) == 0) levelEvents.push_back(s);
  ASSERT_GE(levelEvents.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(levelEvents.begin(), levelEvents.begin() + 6),
            (std::vector<std::string>{"analytics Start_Level_1", "analytics Complete_Level_1", "analytics Start_Level_2",
                                      "analytics Complete_Level_2", "analytics Start_Level_3",
                                      "analytics Complete_Level_3"}));
  for (int n = 1; n <= 3; ++n) {
    const std::string N = std::to_string(n);
    // Each progression event follows its relay event.
    const long start = at("analytics Start_Level_" + N), complete = at("analytics Complete_Level_" + N);
    EXPECT_LT(start, at("progression Start_Level_" + N, start)) << n;
    EXPECT_LT(at("progression Start_Level_" + N, start), complete) << n;
    EXPECT_LT(complete, at("progression Complete_Level_" + N, complete)) << n;
    EXPECT_LT(at("progression Complete_Level_" + N, complete), end) << n;
    if (n == 3) break;
    // The interstitial is offered on the way from this level to the next.
    const long offer = at("analytics Max_Inter_Show", complete);
    EXPECT_LT(offer, at("analytics Start_Level_" + std::to_string(n + 1))) << "after level " << n;
    EXPECT_LT(at("progression Complete_Level_" + N, complete), offer) << n;
  }

  // A different key of the same form draws the very same pictures: no pixel shows it.
  if (!a.screenshots) GTEST_SKIP() << "no offscreen GL on this machine: the screenshots are not compared";
  std::filesystem::create_directories(tmp.path / "b");
  const KeyedRun b = playThreeLevels(tmp.path / "b", "Ab7_" + std::string(80, 'w') + "-y");
  ASSERT_EQ(b.run.exitCode, 0) << b.run.out;
  const auto shotsA = pictures(a.shots), shotsB = pictures(b.shots);
  EXPECT_GE(shotsA.size(), 7u) << "the splash and each level's start and win";
  ASSERT_EQ(shotsA.size(), shotsB.size());
  for (const auto& [name, png] : shotsA) EXPECT_TRUE(shotsB.count(name) && shotsB.at(name) == png) << name;
}

}  // namespace

namespace {

TEST(ServicesTool, EventsListsTheQueueOldestFirst) {
  e2e::TempDir tmp;
  {
    rf::EventStore store(tmp.path / rf::EventStore::kFileName);
    store.append("analytics", "Start_Level_1", "{}", 1798176004.25);
    store.append("attribution", "ad_revenue", R"({"network":"Unity Ads","revenue":0.0125})", 1798176005.5);
  }
  auto r = e2e::run("ragfling-tool", "events --data-dir " + tmp.path.string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("1 1798176004.250 analytics Start_Level_1 {}\n"
                       "2 1798176005.500 attribution ad_revenue {\"network\":\"Unity Ads\",\"revenue\":0.0125}\n"
                       "2 event(s) queued"),
            std::string::npos)
      << r.out;
  auto none = e2e::run("ragfling-tool", "events --data-dir " + (tmp.path / "nothing").string());
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.out.find("no analytics queue in"), std::string::npos) << none.out;
}

}  // namespace

namespace {

// --offline: the gate's panel comes up 5 s after the Gameplay scene starts and holds the
// game; the same run online never shows it.
TEST(ServicesRun, OfflineTheGateHoldsTheGameBehindItsPanel) {
  e2e::TempDir tmp;
  const std::string args = "--headless --seconds 9 --log-level debug --data-dir ";
  auto offline = e2e::run("ragfling", args + (tmp.path / "off").string() + " --offline");
  ASSERT_EQ(offline.exitCode, 0) << offline.out;
  EXPECT_NE(offline.out.find("connectivity: offline, the game waits behind the no-internet panel"), std::string::npos)
      << offline.out;
  auto online = e2e::run("ragfling", args + (tmp.path / "on").string());
  ASSERT_EQ(online.exitCode, 0) << online.out;
  EXPECT_EQ(online.out.find("connectivity: offline"), std::string::npos) << online.out;
}

}  // namespace
