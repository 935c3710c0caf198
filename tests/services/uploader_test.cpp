// The queue's way to the collector: acknowledgement, resending, backoff.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "engine/platform/analytics.h"
#include "engine/platform/collector_server.h"
#include "engine/platform/event_store.h"
#include "engine/platform/event_uploader.h"
#include "engine/platform/reachability.h"
#include "services/temp_dir.h"

namespace {

// Runs a real collector on a loopback port and checks, in its SQLite file and in the local queue,
// where events end up. Events are first written to the queue by DesktopAnalytics, in a scope that
// closes before the uploader opens the same folder. The uploader then sends them in batches from
// the background, and an event leaves the queue once it is acknowledged. This helper reads one
// integer from a database, so tests can compare what arrived with what is still waiting.
int rows(const std::filesystem::path& db, const char* sql) {
  sqlite3* h = nullptr;
  sqlite3_open(db.string().c_str(), &h);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  // Gives -1 when the query cannot be prepared or yields no row, so a missing table is not
  // mistaken for a count of 0.
  int n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(h);
  return n;
}

int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero here, which asks the system to pick a free one; getsockname then reads
  // back which it chose.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// The order of members matters: port is initialised by binding server, so server must be declared
// first. The thread starts last, in the constructor body, when the port is already known to the
// test.
struct Collector {
  rf::CollectorServer server;
  int port;
  std::thread thread;
  explicit Collector(const std::filesystem::path& db, int wantPort = 0) : server(db, "{}"), port(server.bind(wantPort)) {
    thread = std::thread([this] { server.serve(); });
  }
  ~Collector() {
    // Stop must come before join: serve runs until it is told to stop, and join would otherwise
    // wait for it forever.
    server.stop();
    thread.join();
  }
};

TEST(Collector, ABatchSentTwiceIsKeptOnceAndAcknowledgedBothTimes) {
  services::TempDir tmp;
  Collector c(tmp.path / "c.sqlite");
  ASSERT_GT(c.port, 0);
  httplib::Client http("127.0.0.1", c.port);
  const std::string batch =
      R"({"client":"c1","events":[{"id":4,"service":"analytics","name":"Start_Level_1","params":"{}","at":10.25},)"
      R"({"id":5,"service":"analytics","name":"x","params":"{\"v\":1.5}","at":10.5}]})";
  for (int i = 0; i < 2; ++i) {
    auto res = http.Post("/collect", batch, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The acknowledgement names the highest id of the batch, 5 for ids 4 and 5, and is the same
    // for the repeat.
    EXPECT_EQ(res->body, R"({"ack":5})");
  }
  EXPECT_EQ(rows(tmp.path / "c.sqlite", "SELECT count(*) FROM received"), 2);
  // Two events sent twice keep two rows, each with its copies raised to 2, which sums to 4.
  EXPECT_EQ(rows(tmp.path / "c.sqlite", "SELECT sum(copies) FROM received"), 4);
  // A broken body is refused and stores nothing.
  auto bad = http.Post("/collect", R"({"client":"c1","events":[{"id":"x"}]})", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_EQ(rows(tmp.path / "c.sqlite", "SELECT count(*) FROM received"), 2);
}

TEST(Uploader, KeepsEventsWhileTheCollectorIsDownAndSendsThemWhenItComesUp) {
  services::TempDir tmp;
  {
    rf::DesktopAnalytics analytics(tmp.path);
    // Logged before collection is enabled, so it never reaches the queue and the counts below are
    // 7, not 8.
    analytics.logEvent("dropped while collection is off");
    analytics.setCollectionEnabled(true);
    for (int i = 0; i < 7; ++i) analytics.logEvent("e" + std::to_string(i), {{"value", 0.25}, {"currency", std::string("USD")}});
  }
  // Find a free port for later, with nobody listening on it now.
  const int port = freePort();
  // With batches of 3 the seven events need at least three requests, so the drain below also
  // covers going on after an acknowledgement.
  rf::EventUploader up(tmp.path, "http://127.0.0.1:" + std::to_string(port),
                       {.batch = 3, .firstBackoff = std::chrono::milliseconds(20), .maxBackoff = std::chrono::milliseconds(80),
                        .idlePoll = std::chrono::milliseconds(20)});
  // Long enough for several failed attempts, as the wait starts at 20 ms and is capped at 80 ms.
  // None of them may remove an event.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(rf::EventStore(tmp.path / rf::EventStore::kFileName).count(), 7);
  Collector c(tmp.path / "c.sqlite", port);
  ASSERT_EQ(c.port, port);
  EXPECT_TRUE(up.drain(std::chrono::seconds(5)));
  EXPECT_EQ(up.acknowledged(), 7);
  EXPECT_EQ(rf::EventStore(tmp.path / rf::EventStore::kFileName).count(), 0);
  // The pattern has no quotes around 0.25, so it matches only if the value arrived as a JSON
  // number.
  EXPECT_EQ(rows(tmp.path / "c.sqlite", "SELECT count(*) FROM received WHERE params LIKE '%\"value\":0.25%'"), 7);
}

// Offline (the outage key here) nothing is sent even to a collector that listens; the
// queue goes up once the network is back.
TEST(Uploader, WaitsWhileTheDeviceIsOffline) {
  services::TempDir tmp;
  {
    rf::DesktopAnalytics analytics(tmp.path);
    analytics.setCollectionEnabled(true);
    for (int i = 0; i < 4; ++i) analytics.logEvent("e" + std::to_string(i));
  }
  Collector c(tmp.path / "c.sqlite");
  // Switched before the uploader exists, so no batch can slip out first.
  rf::DesktopReachability::toggleSimulatedOutage();
  ASSERT_TRUE(rf::DesktopReachability::networkDown());
  rf::EventUploader up(tmp.path, "http://127.0.0.1:" + std::to_string(c.port),
                       {.batch = 3, .firstBackoff = std::chrono::milliseconds(20), .maxBackoff = std::chrono::milliseconds(40),
                        .idlePoll = std::chrono::milliseconds(20)});
  // Ten idle polls of 20 ms, time enough for an uploader that ignored the outage to deliver to the
  // listening collector.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(rows(tmp.path / "c.sqlite", "SELECT count(*) FROM received"), 0);
  EXPECT_EQ(rf::EventStore(tmp.path / rf::EventStore::kFileName).count(), 4);
  // Ends the outage for the drain and also for later tests, since the switch is static.
  rf::DesktopReachability::toggleSimulatedOutage();
  EXPECT_TRUE(up.drain(std::chrono::seconds(5)));
  EXPECT_EQ(rows(tmp.path / "c.sqlite", "SELECT count(*) FROM received"), 4);
}

TEST(Uploader, RefusesAnAddressThatIsNotPlainHttp) {
  services::TempDir tmp;
  rf::EventUploader up(tmp.path, "file:///etc/passwd");
  EXPECT_FALSE(up.running());
}

}  // namespace
