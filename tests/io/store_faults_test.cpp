// The settings store and the analytics queue under faults of the disk and of other
// processes: a full disk, a read-only file, a lock held elsewhere, a table of the wrong
// shape. None of them may cost a value or an event, move a sound file aside, or stall
// start-up for longer than the lock wait.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/io/prefs.h"
#include "engine/platform/event_store.h"
#include "io/faulty_vfs.h"
#include "support/log_capture.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using rf::EventStore;
using rf::PrefsStore;
using rf::test::FaultyVfs;
using rf::test::LogCapture;
using rf::test::TempDir;
using Ms = std::chrono::milliseconds;

namespace {

// Serves as a floor and as a ceiling: a call that waits for a lock takes at least this long, and a
// call that must not wait has to return sooner.
constexpr Ms kWait{150};  // the stores' lock wait in these tests

// Runs SQL over a connection of its own, past the stores, and closes it before returning so that
// no lock is left behind. A failed ASSERT leaves only this helper; the calling test is marked as
// failed but goes on.
void execRaw(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Asks for the journal mode without setting one, so the question does not change the file. WAL
// mode is recorded in the file itself, which is why a fresh connection can see what a store left
// there.
std::string journalMode(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string mode;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(
      db, "PRAGMA journal_mode",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0] ? v[0] : "";
        // Zero tells SQLite to go on; any other value would abort the query.
        return 0;
      },
      &mode, nullptr);
  sqlite3_close(db);
  return mode;
}

// Reads the whole file unchanged; the empty second iterator marks the end of the stream.
std::string bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Looks for the mark that a file set aside as damaged carries in its name. Only the folder itself
// is searched, which is enough because the tests keep their store directly in it.
bool anythingMovedAside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

// Rounds down to whole milliseconds, so 149.9 ms counts as 149 and does not pass for a full wait
// of 150. The steady clock is not moved by changes of the system time.
Ms since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t0);
}

// Leaves two related values, so level 7 gives CurrentLevel 7 and currentLevelText 8. The store is
// closed on return, and later steps begin with a file that nobody holds open.
void writeLevel(const fs::path& file, std::int64_t level) {
  PrefsStore s(file);
  s.set("CurrentLevel", level);
  s.set("currentLevelText", level + 1);
}

}  // namespace

// Switching a file to WAL writes its header, which a full disk refuses: that is no damage.
TEST(StoreFaults, FullDiskAtStartUpKeepsASoundSettingsFile) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  writeLevel(file, 7);
  // The stores keep their files in WAL mode, so without this step the next opening would have no
  // switch to make and no header to write.
  execRaw(file, "PRAGMA journal_mode=DELETE");  // as an older build or a tool left it

  // Created after the file has been prepared and before the store, so the setup is not disturbed
  // and the VFS outlives the connection that uses it.
  FaultyVfs vfs;
  vfs.setDiskFull(true);
  LogCapture log;
  {
    PrefsStore s(file, kWait);
    EXPECT_TRUE(s.movedAside().empty());
    EXPECT_FALSE(anythingMovedAside(dir.path()));
    EXPECT_EQ(s.get("CurrentLevel", 0), 7);
    EXPECT_EQ(s.get("currentLevelText", 0), 8);

    s.set("CurrentLevel", 8);
    s.set("currentLevelText", 9);
    EXPECT_EQ(s.get("CurrentLevel", 0), 8);
    // Both changes are held in memory and answer reads from there, while the file still has 7 and
    // 8.
    EXPECT_EQ(s.unsaved(), 2u);
    // Shows that the fault really struck; without a refused write the checks around it would prove
    // nothing.
    EXPECT_GT(vfs.takeRefusedWrites(), 0);
    EXPECT_EQ(log.count("warning", "cannot be written now (database or disk is full)"), 1)
        << "logged once, not at every set";

    vfs.setDiskFull(false);
    s.set("isSoundEnabled", 0);  // room again: this write takes the others with it
    EXPECT_EQ(s.unsaved(), 0u);
  }
  // Opened only after the first store's scope has ended, so these values come from the file and
  // not from that store's memory.
  PrefsStore again(file);
  EXPECT_EQ(again.get("CurrentLevel", 0), 8);
  EXPECT_EQ(again.get("currentLevelText", 0), 9);
  // The default is 1 so that a stored 0 can be told from a missing key.
  EXPECT_EQ(again.get("isSoundEnabled", 1), 0);
  // The switch to WAL that the full disk refused at start-up has been made by now.
  EXPECT_EQ(journalMode(file), "wal");
}

// The three occasions on which changes held in memory get another try at the file: the next write,
// an explicit flush, or the closing of the store.
enum class Retry { NextSet, Flush, Close };

class PrefsFullDiskInPlay : public ::testing::TestWithParam<Retry> {};

// Progress made while the disk is full is read back at once and saved once there is room.
TEST_P(PrefsFullDiskInPlay, ChangesAreKeptAndSavedLater) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  writeLevel(file, 7);
  {
    // Adds a key that is deleted later while the disk is full, so that a refused deletion is
    // covered as well as a refused value.
    PrefsStore s(file);
    s.set("levelCleared", 1);
  }

  FaultyVfs vfs;
  // Held by pointer so that the test can close it at a chosen moment. The disk fills up only after
  // this opening, unlike in the start-up test.
  auto s = std::make_unique<PrefsStore>(file, kWait);
  vfs.setDiskFull(true);
  s->set("CurrentLevel", 8);
  s->deleteKey("levelCleared");
  EXPECT_GT(vfs.takeRefusedWrites(), 0);
  EXPECT_EQ(s->get("CurrentLevel", 0), 8);
  // The row is still in the file, so the pending deletion has to hide it from reads.
  EXPECT_FALSE(s->has("levelCleared"));
  // A deletion counts as an unsaved change just as a new value does.
  EXPECT_EQ(s->unsaved(), 2u);
  EXPECT_FALSE(s->flush());

  vfs.setDiskFull(false);
  switch (GetParam()) {
    case Retry::NextSet:
      s->set("isSoundEnabled", 1);
      EXPECT_EQ(s->unsaved(), 0u);
      break;
    case Retry::Flush:
      EXPECT_TRUE(s->flush());
      break;
    case Retry::Close:
      // Nothing is done here on purpose of the case: the reset below is then the only chance to
      // save.
      break;
  }
  s.reset();

  PrefsStore again(file);
  EXPECT_EQ(again.get("CurrentLevel", 0), 8);
  // Still the 8 that writeLevel stored as 7 + 1; saving the other changes must not touch it.
  EXPECT_EQ(again.get("currentLevelText", 0), 8);
  EXPECT_FALSE(again.has("levelCleared"));
  EXPECT_TRUE(again.movedAside().empty());
}

INSTANTIATE_TEST_SUITE_P(Retries, PrefsFullDiskInPlay,
                         ::testing::Values(Retry::NextSet, Retry::Flush, Retry::Close), [](const auto& info) {
                           switch (info.param) {
                             case Retry::NextSet:
                               return "NextSet";
                             case Retry::Flush:
                               return "Flush";
                             case Retry::Close:
                               return "Close";
                           }
                           // Not reached for the three listed values, but the lambda has to return
                           // something on every path.
                           return "";
                         });

// Two ways to refuse writes: real file modes, which root ignores, and the VFS, which works for any
// user.
enum class ReadOnlyBy { Chmod, Vfs };

// Makes the store's folder and file read-only for as long as it lives.
class ReadOnly {
 public:
  // Takes write permission from the folder as well as the file, because SQLite creates its journal
  // or WAL file beside the database. The folder keeps its execute bits, without which the file in
  // it could not be opened even for reading.
  ReadOnly(ReadOnlyBy by, const fs::path& dir, const fs::path& file, FaultyVfs& vfs)
      : by_(by), dir_(dir), file_(file), vfs_(vfs) {
    if (by_ == ReadOnlyBy::Vfs) {
      vfs_.setReadOnly(true);
      return;
    }
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  ~ReadOnly() { undo(); }
  // Root writes through modes: then only the VFS makes a folder read-only.
  bool effective() const { return by_ == ReadOnlyBy::Vfs || access(dir_.c_str(), W_OK) != 0; }
  // Runs twice when a test calls it before the destructor does, which is harmless since it only
  // adds permissions. The error code keeps a failure from throwing out of the destructor. TempDir
  // needs the folder writable again to remove what is in it.
  void undo() {
    if (by_ == ReadOnlyBy::Vfs) {
      vfs_.setReadOnly(false);
      return;
    }
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add, ec);
  }

 private:
  ReadOnlyBy by_;
  fs::path dir_, file_;
  // Only a reference, so the VFS has to outlive this object.
  FaultyVfs& vfs_;
};

class PrefsReadOnly : public ::testing::TestWithParam<ReadOnlyBy> {};

TEST_P(PrefsReadOnly, KeepsItsValuesAndSavesOnceWritable) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  writeLevel(file, 7);

  FaultyVfs vfs;
  {
    // Declared before the store, so it is destroyed after it. Skipping below returns from the
    // test, and the destructor still gives the permissions back.
    ReadOnly readOnly(GetParam(), dir.path(), file, vfs);
    if (!readOnly.effective())
      GTEST_SKIP() << "running as root, where modes do not stop writes; the Vfs case covers it";
    PrefsStore s(file, kWait);
    EXPECT_TRUE(s.movedAside().empty());
    EXPECT_EQ(s.get("CurrentLevel", 0), 7);
    s.set("CurrentLevel", 8);
    EXPECT_EQ(s.get("CurrentLevel", 0), 8);
    EXPECT_EQ(s.unsaved(), 1u);

    readOnly.undo();
    // A write of another key: once it succeeds, the CurrentLevel that was held back goes to the
    // file with it.
    s.set("currentLevelText", 9);
    EXPECT_EQ(s.unsaved(), 0u);
  }
  EXPECT_FALSE(anythingMovedAside(dir.path()));
  PrefsStore again(file);
  EXPECT_EQ(again.get("CurrentLevel", 0), 8);
  EXPECT_EQ(again.get("currentLevelText", 0), 9);
}

INSTANTIATE_TEST_SUITE_P(Ways, PrefsReadOnly, ::testing::Values(ReadOnlyBy::Chmod, ReadOnlyBy::Vfs),
                         [](const auto& info) { return info.param == ReadOnlyBy::Chmod ? "Chmod" : "Vfs"; });

// Another process holds the file locked for longer than anyone should wait: start-up
// waits the bounded time, says so, and goes on with the values it can still read.
TEST(StoreFaults, SettingsLockedAtStartUpWaitBrieflyAndGoOnFromMemory) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  writeLevel(file, 7);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // In WAL mode BEGIN EXCLUSIVE still lets others read; the exclusive locking mode is what shuts
  // them out too. The inserted row stands for the other process's work, which must survive beside
  // ours.
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "INSERT INTO prefs VALUES('theirs', 2)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  LogCapture log;
  {
    auto t0 = std::chrono::steady_clock::now();
    PrefsStore s(file, kWait);
    const Ms opening = since(t0);
    EXPECT_GE(opening, kWait);
    // Ten times the wait, which leaves room for a slow machine but still catches a wait that is
    // repeated many times or has no end.
    EXPECT_LT(opening, Ms(1500));
    EXPECT_TRUE(log.saw("warning", file.string() + " stayed locked by another process"));
    EXPECT_TRUE(s.movedAside().empty());
    EXPECT_EQ(s.get("CurrentLevel", 0), 7) << "read past the lock";

    t0 = std::chrono::steady_clock::now();
    s.set("CurrentLevel", 8);
    EXPECT_LT(since(t0), kWait) << "a lock that outlasted the wait is not waited for at every set";
    EXPECT_EQ(s.get("CurrentLevel", 0), 8);
    EXPECT_EQ(s.unsaved(), 1u);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // COMMIT alone would not be enough: in exclusive locking mode the connection keeps its locks
    // until it is closed.
    sqlite3_close(other);
    s.set("currentLevelText", 3);
    EXPECT_EQ(s.unsaved(), 0u);
    EXPECT_FALSE(s.inMemory()) << "back on the file";
  }
  PrefsStore again(file);
  EXPECT_EQ(again.get("CurrentLevel", 0), 8);
  EXPECT_EQ(again.get("currentLevelText", 0), 3);
  EXPECT_EQ(again.get("theirs", 0), 2);
}

// The same in play: a write lock held past the wait costs one bounded wait, not one per set.
TEST(StoreFaults, SettingsLockedInPlayWaitOnceAndSaveWhenFree) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  PrefsStore s(file, kWait);
  ASSERT_TRUE(s.set("CurrentLevel", 7));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Takes the write lock only, so in WAL mode others can go on reading.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('theirs', 2)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  auto t0 = std::chrono::steady_clock::now();
  s.set("CurrentLevel", 8);
  EXPECT_GE(since(t0), kWait);
  EXPECT_LT(since(t0), Ms(1500));
  t0 = std::chrono::steady_clock::now();
  s.set("CurrentLevel", 9);
  EXPECT_LT(since(t0), kWait);
  EXPECT_EQ(s.get("CurrentLevel", 0), 9);
  // Two sets of one key leave one unsaved change, because the 9 replaces the 8 that was waiting.
  EXPECT_EQ(s.unsaved(), 1u);

  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s.flush());
  PrefsStore again(file);
  EXPECT_EQ(again.get("CurrentLevel", 0), 9);
  EXPECT_EQ(again.get("theirs", 0), 2);
}

TEST(StoreFaults, EventsQueuedOnAFullDiskAreKeptAndWrittenLater) {
  TempDir dir;
  const fs::path file = dir / "analytics.sqlite";
  {
    EventStore s(file);
    ASSERT_EQ(s.append("analytics", "Start_Level_1", "{}", 10.0), 1);
  }
  FaultyVfs vfs;
  // Kept outside the store's scope so that the ids handed out in memory can be compared with those
  // read from the file afterwards.
  std::int64_t a = 0, b = 0, c = 0;
  {
    EventStore s(file, kWait);
    vfs.setDiskFull(true);
    a = s.append("analytics", "Complete_Level_1", R"({ "time": 2.5 })", 11.0);
    b = s.append("progression", "Complete_Level_1", "{}", 12.0);
    EXPECT_GT(vfs.takeRefusedWrites(), 0);
    // Ids given out while the disk is full go on from those in the file: the stored event has 1,
    // so these must be higher and rising.
    EXPECT_GT(a, 1);
    EXPECT_GT(b, a);
    EXPECT_EQ(s.unsaved(), 2u);
    // The one event in the file and the two in memory are counted together, and pending() lists
    // them in the same way, oldest first.
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(s.count("progression"), 1);
    const auto queued = s.pending();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[1].id, a);
    // The parameters went in with spaces and come back in compact form.
    EXPECT_EQ(queued[1].params, R"({"time":2.5})");
    EXPECT_EQ(queued[2].service, "progression");

    vfs.setDiskFull(false);
    c = s.append("analytics", "Start_Level_2", "{}", 13.0);
    EXPECT_EQ(s.unsaved(), 0u);
  }
  EXPECT_FALSE(anythingMovedAside(dir.path()));
  EventStore again(file);
  const auto events = again.pending();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].id, a) << "an event kept in memory keeps its id";
  EXPECT_EQ(events[2].id, b);
  EXPECT_EQ(events[3].id, c);
  EXPECT_EQ(events[1].name, "Complete_Level_1");
  EXPECT_DOUBLE_EQ(events[2].at, 12.0);
}

struct Shape {
  const char* name;
  const char* sql;      // what the user's file holds
  const char* problem;  // what the log line must say about it
};

class EventsWrongShape : public ::testing::TestWithParam<Shape> {};

// A file whose `events` is not the queue's table is the user's business: say what is
// wrong, keep events in memory, and never change or move the file.
TEST_P(EventsWrongShape, IsReportedAndLeftAlone) {
  TempDir dir;
  const fs::path file = dir / "analytics.sqlite";
  execRaw(file, GetParam().sql);
  // Taken after execRaw has closed its connection and before the store opens the file, so any
  // later difference would be the store's doing.
  const std::string before = bytes(file);

  LogCapture log;
  {
    EventStore s(file, kWait);
    EXPECT_TRUE(log.saw("error", file.string() + ": " + GetParam().problem));
    EXPECT_GT(s.append("analytics", "Start_Level_1", "{}"), 0);
    // Counts only the event held in memory; the user's own row is not taken for a queued one.
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(s.unsaved(), 1u);
  }
  // Checked after the store is gone, since it reports the events it could not save when it closes.
  // The log capture was created first and is still listening.
  EXPECT_TRUE(log.saw("error", "1 event(s) could not be saved and are lost: analytics/Start_Level_1"));
  // Compares every byte, so even a switch of the journal mode, which writes the file's header,
  // would show.
  EXPECT_EQ(bytes(file), before);
  EXPECT_FALSE(anythingMovedAside(dir.path()));
}

// The view offers the very columns the queue expects, so comparing columns alone would let it
// pass; the kind of object has to be checked as well.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EventsWrongShape,
    ::testing::Values(
        Shape{"View",
              "CREATE TABLE queue(id INTEGER PRIMARY KEY, service TEXT, name TEXT, params TEXT, at REAL);"
              "INSERT INTO queue VALUES(1, 'analytics', 'old', '{}', 1);"
              "CREATE VIEW events AS SELECT * FROM queue",
              "`events` is a view, not a table"},
        Shape{"OtherColumns",
              "CREATE TABLE events(id INTEGER PRIMARY KEY, kind TEXT, payload BLOB);"
              "INSERT INTO events VALUES(1, 'old', x'00')",
              "`events` has the columns (id INTEGER PRIMARY KEY, kind TEXT, payload BLOB) instead of "
              "(id INTEGER PRIMARY KEY, service TEXT, name TEXT, params TEXT, at REAL)"}),
    [](const auto& info) { return std::string(info.param.name); });
