// The stores' writer thread: the settings facade and the analytics fronts hand their
// writes over and return at once, and everything they were given reaches the file in
// order once the writer is drained (flush, close, the fronts' end).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "engine/io/prefs.h"
#include "engine/io/write_behind.h"
#include "engine/platform/analytics.h"
#include "engine/platform/event_store.h"
#include "engine/platform/progression_analytics.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using rf::Prefs;
using rf::PrefsStore;
using rf::WriteBehind;
using rf::test::TempDir;
using Clock = std::chrono::steady_clock;

namespace {

struct WriterOn {
  WriterOn() { WriteBehind::setEnabled(true); }
  ~WriterOn() { WriteBehind::setEnabled(false); }
};

// Another connection holds the write lock on `file` for `ms`, as another process would.
class LockHolder {
 public:
  LockHolder(const fs::path& file, int ms) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    release_ = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    });
  }
  ~LockHolder() {
    release_.join();
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
  std::thread release_;
};

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

TEST(WriteBehind, SettingsAnswerAtOnceAndReachTheFileInOrder) {
  TempDir dir;
  WriterOn writer;
  Prefs::open(dir.path());
  Prefs::setInt("sound", 1);
  Prefs::flush();  // the file and its tables exist before the other connection locks it
  {
    LockHolder other(dir / PrefsStore::kFileName, 600);
    const auto t0 = Clock::now();
    Prefs::setInt("level", 7);
    {
      Prefs::Batch batch;
      Prefs::setInt("level", 8);
      Prefs::setInt("text", 9);
    }
    Prefs::deleteKey("sound");
    EXPECT_LT(msSince(t0), 300) << "the caller waited for the lock";
    EXPECT_EQ(Prefs::getInt("level"), 8);
    EXPECT_EQ(Prefs::getInt("text"), 9);
    EXPECT_FALSE(Prefs::hasKey("sound"));
  }
  EXPECT_TRUE(Prefs::flush());
  {
    PrefsStore reread(dir / PrefsStore::kFileName);
    EXPECT_EQ(reread.get("level", 0), 8);
    EXPECT_EQ(reread.get("text", 0), 9);
    EXPECT_FALSE(reread.has("sound"));
  }
  Prefs::deleteAll();
  Prefs::setInt("kept", 42);
  EXPECT_EQ(Prefs::getInt("level", -1), -1);
  Prefs::close();  // waits for the writer
  {
    PrefsStore reread(dir / PrefsStore::kFileName);
    EXPECT_EQ(reread.entries(), (std::vector<std::pair<std::string, std::int64_t>>{{"kept", 42}}));
  }
  Prefs::open(dir.path());  // a restart reads it back
  EXPECT_EQ(Prefs::getInt("kept"), 42);
  Prefs::close();
}

TEST(WriteBehind, AnalyticsEventsLeaveTheCallerAndKeepTheirOrder) {
  TempDir dir;
  {
    WriterOn writer;
    rf::EventStore(dir / rf::EventStore::kFileName).append("setup", "first", "{}");
    LockHolder other(dir / rf::EventStore::kFileName, 600);
    rf::DesktopProgressionAnalytics progression(dir.path());
    rf::DesktopAnalytics analytics(dir.path());
    analytics.setCollectionEnabled(true);
    const auto t0 = Clock::now();
    progression.progressionEvent(rf::ProgressionStatus::Complete, "Complete_Level_3");
    analytics.logEvent("level_won", {{"level", "3"}});
    progression.designEvent("rate_us");
    EXPECT_LT(msSince(t0), 300) << "the caller waited for the lock";
  }  // the fronts drain the writer as they go
  rf::EventStore store(dir / rf::EventStore::kFileName);
  const auto events = store.pending();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].service, "progression");
  EXPECT_EQ(events[1].name, "Complete_Level_3");
  EXPECT_EQ(events[1].params, R"({"status":"Complete"})");
  EXPECT_EQ(events[2].name, "level_won");
  EXPECT_EQ(events[3].name, "rate_us");
  EXPECT_LT(events[1].id, events[2].id);
  EXPECT_LE(events[1].at, events[3].at);
}
