// The analytics queue reaches the collector exactly once although the game is killed
// at random moments and the collector is down for the first runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "e2e/spawn_binary.h"
#include "engine/platform/event_store.h"

namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // The process id keeps two test runs on one machine apart; clearing the folder first drops
    // what an earlier process with the same id may have left.
    path = std::filesystem::temp_directory_path() / ("services-upload-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

// Reads the collector's table through a read-only connection. When the database or the table is
// not there yet, the statement stays null, the loop is skipped and the result is empty.
std::vector<std::tuple<std::string, std::string, int>> received(const std::filesystem::path& db) {
  std::vector<std::tuple<std::string, std::string, int>> rows;
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT service, name, copies FROM received", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_int(st, 2));
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

TEST(UploadCrash, EveryEventReachesTheCollectorOnceThroughKillsAndAnOutage) {
  TempDir tmp;
  const auto data = tmp.path / "data";
  const auto db = tmp.path / "collector.sqlite";
  constexpr int kSeeded = 300;
  {
    rf::EventStore store(data / rf::EventStore::kFileName);
    for (int i = 0; i < kSeeded; ++i) store.append("seed", "seed_" + std::to_string(i), "{}");
  }

  // Learn a free port, then take the collector down: the first runs find nobody there.
  std::string port;
  {
    // Port 0 lets the system choose. The probe is killed and reaped at the end of this block, so
    // the port is free again for runs 0 and 1 to find closed.
    e2e::Spawned probe("ragfling-tool", "serve --port 0 --db " + db.string());
    ASSERT_TRUE(probe.waitFor("serving on", 5)) << probe.out();
    std::smatch m;
    const std::string out = probe.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("127\\.0\\.0\\.1:(\\d+)")));
    port = m[1];
  }
  const std::string url = "http://127.0.0.1:" + port;
  // Must be set before a game is spawned, because Spawned copies the environment in its
  // constructor.
  setenv("RAGFLING_COLLECTOR_URL", url.c_str(), 1);

  std::mt19937 rng(17);
  std::unique_ptr<e2e::Spawned> collector;
  for (int run = 0; run < 6; ++run) {
    if (run == 2) {
      // The same port and the same database as the probe, so the URL already in the environment
      // becomes valid from run 2 on.
      collector = std::make_unique<e2e::Spawned>("ragfling-tool", "serve --port " + port + " --db " + db.string());
      ASSERT_TRUE(collector->waitFor("serving on", 5)) << collector->out();
    }
    e2e::Spawned game("ragfling", "--headless --autoplay --levels 2 --data-dir " + data.string());
    // The fixed seed repeats the same delays with the same standard library, while the kill still
    // lands at a different point of each run.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(80, 400)(rng)));
    game.signal(SIGKILL);
    // Reaps the killed game, so that two games never have the data folder's queue open at once.
    game.wait(5);
  }
  unsetenv("RAGFLING_COLLECTOR_URL");
  // The game itself uploaded while it ran (the drain below only finishes the job).
  const size_t beforeDrain = received(db).size();
  EXPECT_GT(beforeDrain, 0u);
  // Whatever is left goes up now.
  auto drain = e2e::run("ragfling-tool", "events --data-dir " + data.string() + " --upload " + url);
  EXPECT_EQ(drain.exitCode, 0) << drain.out;
  {
    rf::EventStore store(data / rf::EventStore::kFileName);
    EXPECT_EQ(store.count(), 0);
  }
  collector.reset();

  // A multiset keeps repeated names, so a seed stored in two rows fails the count of 1 below, and
  // a lost one gives 0.
  std::multiset<std::string> seeds;
  int resent = 0;
  for (const auto& [service, name, copies] : received(db)) {
    if (service == "seed") seeds.insert(name);
    if (copies > 1) ++resent;
  }
  EXPECT_EQ(seeds.size(), static_cast<size_t>(kSeeded));
  for (int i = 0; i < kSeeded; ++i) EXPECT_EQ(seeds.count("seed_" + std::to_string(i)), 1u) << i;
  // Sending an event again is allowed as long as it stays one row; the number is only recorded,
  // not judged.
  RecordProperty("resent_events", resent);
  RecordProperty("uploaded_by_the_game", static_cast<int>(beforeDrain));
}

}  // namespace
