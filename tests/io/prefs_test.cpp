// Stored settings: round trip, durability across processes, recovery from bad files,
// and two processes writing the same database.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/io/prefs.h"
#include "support/log_capture.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using rf::Prefs;
using rf::PrefsStore;
using rf::test::LogCapture;
using rf::test::TempDir;

namespace {

// Runs `body` in a forked child; the child never returns into the test runner.
// A child that throws or fails exits non-zero.
pid_t spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
      rc = 3;
    }
    _exit(rc);
  }
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void writeBytes(const fs::path& p, const std::string& bytes, std::streamoff at = 0) {
  std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) f.open(p, std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(Prefs, HasGetSetDelete) {
  TempDir dir;
  PrefsStore s(dir / "prefs.sqlite");
  EXPECT_FALSE(s.has("level"));
  EXPECT_EQ(s.get("level", 7), 7);

  EXPECT_TRUE(s.set("level", 3));
  EXPECT_TRUE(s.set("level", 12));  // overwrite, not a second row
  EXPECT_TRUE(s.set("coins", -5));
  EXPECT_TRUE(s.set("", 1));  // the empty key is a key like any other
  EXPECT_TRUE(s.set("it's \"quoted\"; DROP TABLE prefs;--", 9));
  EXPECT_EQ(s.get("level", 0), 12);
  EXPECT_EQ(s.get("coins", 0), -5);
  EXPECT_EQ(s.get("it's \"quoted\"; DROP TABLE prefs;--", 0), 9);
  EXPECT_EQ(s.entries().size(), 4u);

  EXPECT_TRUE(s.deleteKey("level"));
  EXPECT_FALSE(s.has("level"));
  EXPECT_TRUE(s.deleteKey("never-set"));
  EXPECT_TRUE(s.has("coins"));

  EXPECT_TRUE(s.deleteAll());
  EXPECT_TRUE(s.entries().empty());
  EXPECT_FALSE(s.inMemory());
}

TEST(Prefs, HeldSetsReachTheFileTogetherWhenTheLastHoldEnds) {
  TempDir dir;
  PrefsStore s(dir / "prefs.sqlite");
  auto inFile = [&](const char* key) { return PrefsStore(dir / "prefs.sqlite").find(key); };
  s.hold();
  s.set("a", 1);
  s.set("b", 2);
  EXPECT_EQ(s.get("a", 0), 1) << "reads see a held set at once";
  EXPECT_FALSE(inFile("a"));
  s.hold();
  s.release();
  EXPECT_FALSE(inFile("b")) << "an inner release keeps the outer hold";
  s.release();
  EXPECT_EQ(s.unsaved(), 0u);
  EXPECT_EQ(inFile("a"), 1);
  EXPECT_EQ(inFile("b"), 2);
  s.set("c", 3);
  EXPECT_EQ(inFile("c"), 3) << "written through again once released";
}

TEST(Prefs, FileHasTheDocumentedSchemaAndWal) {
  TempDir dir;
  {
    PrefsStore s(dir / "prefs.sqlite");
    s.set("a", 1);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  std::string mode, sql;
  sqlite3_exec(
      db, "PRAGMA journal_mode",
      [](void* p, int, char** v, char**) {
        *static_cast<std::string*>(p) = v[0];
        return 0;
      },
      &mode, nullptr);
  sqlite3_exec(
      db, "SELECT sql FROM sqlite_master WHERE name='prefs'",
      [](void* p, int, char** v, char**) {
        *static_cast<std::string*>(p) = v[0];
        return 0;
      },
      &sql, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(mode, "wal");
  EXPECT_EQ(sql, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
}

// A set is on disk when it returns: a process killed right after still leaves it.
TEST(Prefs, SurvivesAProcessKilledAfterTheSet) {
  TempDir dir;
  pid_t child = spawn([&] {
    PrefsStore s(dir / "prefs.sqlite");
    if (!s.set("unlocked", 17) || !s.set("stars", 3) || !s.deleteKey("stars")) return 1;
    kill(getpid(), SIGKILL);  // no destructor, no close
    return 2;
  });
  ASSERT_EQ(waitExit(child), 128 + SIGKILL);

  PrefsStore s(dir / "prefs.sqlite");
  EXPECT_EQ(s.get("unlocked", 0), 17);
  EXPECT_FALSE(s.has("stars"));
  EXPECT_TRUE(s.movedAside().empty());
}

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

class PrefsBadFile : public ::testing::TestWithParam<BadFile> {};

// A file that is not a usable database is renamed aside and a working store replaces it.
TEST_P(PrefsBadFile, IsMovedAsideAndAFreshStoreStarts) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  GetParam().make(file);

  LogCapture log;
  PrefsStore s(file);
  EXPECT_TRUE(log.saw("warning", "moved it to " + (dir / "prefs.sqlite.corrupt-").string()));
  EXPECT_FALSE(s.inMemory());
  ASSERT_EQ(s.movedAside().size(), 1u);
  const fs::path aside = s.movedAside().front();
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_EQ(aside.parent_path(), dir.path());
  EXPECT_EQ(aside.filename().string().rfind("prefs.sqlite.corrupt-", 0), 0u) << aside;

  EXPECT_FALSE(s.has("level"));
  EXPECT_TRUE(s.set("level", 4));
  EXPECT_EQ(s.get("level", 0), 4);

  PrefsStore again(file);  // the fresh file is healthy: nothing more is moved
  EXPECT_TRUE(again.movedAside().empty());
  EXPECT_EQ(again.get("level", 0), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsBadFile,
    ::testing::Values(BadFile{"Garbage", [](const fs::path& f) { writeBytes(f, std::string(5000, '\x5a')); }},
                      BadFile{"DamagedPages",
                              [](const fs::path& f) {
                                {
                                  PrefsStore s(f);
                                  for (int i = 0; i < 400; ++i) s.set("key" + std::to_string(i), i);
                                }
                                // keep the 100-byte header, scribble over the b-tree pages
                                writeBytes(f, std::string(3000, '\xff'), 100);
                              }},
                      BadFile{"DamagedLeafPage",
                              [](const fs::path& f) {
                                {
                                  PrefsStore s(f);
                                  for (int i = 0; i < 400; ++i) s.set("key" + std::to_string(i), i);
                                }
                                // the schema page is intact, so only the integrity check sees this
                                writeBytes(f, std::string(2000, '\x01'), 3 * 4096 + 8);
                              }},
                      BadFile{"TruncatedDatabase",
                              [](const fs::path& f) {
                                {
                                  PrefsStore s(f);
                                  for (int i = 0; i < 400; ++i) s.set("key" + std::to_string(i), i);
                                }
                                fs::resize_file(f, 4096 + 50);
                              }},
                      BadFile{"DirectoryInTheWay",
                              [](const fs::path& f) { fs::create_directories(f / "inside"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A sound file that cannot be written (here its journal cannot be made beside it, as on a
// read-only folder) is left where it is and its values are still used.
TEST(Prefs, ASoundFileThatCannotBeWrittenKeepsItsValues) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  {
    PrefsStore s(file);
    s.set("CurrentLevel", 7);
  }
  fs::create_directories(file.string() + "-wal");
  fs::create_directories(file.string() + "-shm");
  {
    LogCapture log;
    PrefsStore s(file);
    EXPECT_TRUE(log.saw("warning", "cannot be written"));
    EXPECT_TRUE(s.inMemory());
    EXPECT_TRUE(s.movedAside().empty());
    EXPECT_EQ(s.get("CurrentLevel", 0), 7);
    EXPECT_TRUE(s.set("CurrentLevel", 8)) << "the run goes on in memory";
    EXPECT_EQ(s.get("CurrentLevel", 0), 8);
  }
  fs::remove_all(file.string() + "-wal");
  fs::remove_all(file.string() + "-shm");
  PrefsStore again(file);
  EXPECT_FALSE(again.inMemory());
  EXPECT_EQ(again.get("CurrentLevel", 0), 7) << "the file was neither moved nor changed";
}

TEST(Prefs, UnwritableFolderKeepsValuesInMemory) {
  TempDir dir;
  writeBytes(dir / "plainfile", "x");
  PrefsStore s(dir / "plainfile" / "prefs.sqlite");  // parent is a file: cannot be made
  EXPECT_TRUE(s.inMemory());
  EXPECT_TRUE(s.set("a", 1));
  EXPECT_EQ(s.get("a", 0), 1);
}

// Two processes writing interleaved, distinct and shared keys: every write lands.
TEST(Prefs, TwoProcessesWritingLoseNothing) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  constexpr int kWrites = 300;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  auto writer = [&](std::string prefix) {
    return [=] {
      close(gate[1]);
      char c;
      (void)!read(gate[0], &c, 1);  // returns at EOF, when the parent lets both go
      PrefsStore s(file);
      for (int i = 0; i < kWrites; ++i) {
        if (!s.set(prefix + std::to_string(i), i)) return 1;
        if (!s.set("shared", i)) return 1;
      }
      return s.movedAside().empty() ? 0 : 4;
    };
  };
  pid_t a = spawn(writer("a"));
  pid_t b = spawn(writer("b"));
  close(gate[0]);
  close(gate[1]);
  EXPECT_EQ(waitExit(a), 0);
  EXPECT_EQ(waitExit(b), 0);

  PrefsStore s(file);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(s.get("a" + std::to_string(i), -1), i);
    EXPECT_EQ(s.get("b" + std::to_string(i), -1), i);
  }
  EXPECT_EQ(s.get("shared", -1), kWrites - 1);
  EXPECT_EQ(s.entries().size(), 2u * kWrites + 1);
}

// Another connection holds the write lock longer than SQLite's busy timeout: the set
// waits for it rather than failing, and the other's write is kept too.
TEST(Prefs, WriteWaitsOutALongLockOfAnotherConnection) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  PrefsStore s(file);
  ASSERT_TRUE(s.set("before", 1));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('theirs', 2)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(s.set("mine", 3));
  const auto waited = std::chrono::steady_clock::now() - t0;
  release.join();
  sqlite3_close(other);

  EXPECT_GE(waited, std::chrono::milliseconds(1300));
  EXPECT_EQ(s.get("mine", 0), 3);
  EXPECT_EQ(s.unsaved(), 0u);
  EXPECT_TRUE(s.movedAside().empty());
  PrefsStore reread(file);  // values are read at open: their write shows in a new store
  EXPECT_EQ(reread.get("mine", 0), 3);
  EXPECT_EQ(reread.get("theirs", 0), 2);
}

TEST(Prefs, FacadeUsesTheOpenedStoreAndClampsToInt) {
  TempDir dir;
  Prefs::open(dir.path());
  EXPECT_FALSE(Prefs::hasKey("level"));
  EXPECT_EQ(Prefs::getInt("level"), 0);
  EXPECT_EQ(Prefs::getInt("level", 5), 5);
  Prefs::setInt("level", 8);
  EXPECT_TRUE(Prefs::hasKey("level"));
  EXPECT_EQ(Prefs::getInt("level", 5), 8);
  Prefs::deleteKey("level");
  EXPECT_FALSE(Prefs::hasKey("level"));

  Prefs::store().set("huge", INT64_C(1) << 40);
  Prefs::store().set("tiny", -(INT64_C(1) << 40));
  EXPECT_EQ(Prefs::getInt("huge"), INT_MAX);
  EXPECT_EQ(Prefs::getInt("tiny"), INT_MIN);

  Prefs::setInt("kept", 42);
  Prefs::close();
  Prefs::open(dir.path());  // a restart of the game reads it back
  EXPECT_EQ(Prefs::getInt("kept"), 42);
  Prefs::deleteAll();
  EXPECT_FALSE(Prefs::hasKey("kept"));
  Prefs::close();
}
