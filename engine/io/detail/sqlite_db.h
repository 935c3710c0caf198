#pragma once
// Internal: one small SQLite database file with the recovery rules the stores share.
// Only engine .cpp files include this (it pulls in sqlite3.h).
//
// - WAL journal, synchronous=NORMAL: a committed statement survives a crash of the
//   process; a power cut may lose the last few.
// - Another process on the same file: a busy timeout plus a retry loop, so a write waits
//   for the lock instead of being dropped.
// - A file that is not a readable database (garbage, truncated, a directory in the way)
//   is renamed aside with a timestamp suffix, a warning is logged and a fresh one is
//   created. A sound file that cannot be written is left alone and its values are used
//   from memory. If the folder cannot be written at all the store runs in memory (logged).

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rf::detail {

class SqliteDb {
 public:
  // A prepared statement owned by the database; survives a recovery (re-prepared lazily).
  class Stmt {
   public:
    ~Stmt() { finalize(); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

   private:
    friend class SqliteDb;
    explicit Stmt(std::string sql) : sql_(std::move(sql)) {}
    void finalize() {
      if (stmt_) sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
  };

  // `what` names the store in log lines ("settings"); `schema` is run on every open
  // (CREATE TABLE IF NOT EXISTS ...).
  SqliteDb(std::filesystem::path file, std::string schema, std::string what);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  const std::filesystem::path& file() const { return file_; }
  bool inMemory() const { return inMemory_; }
  // Files this store moved aside since it was opened (newest last).
  const std::vector<std::filesystem::path>& movedAside() const { return movedAside_; }

  // Returns a statement for `sql`; the reference stays valid for the database's life.
  Stmt& statement(std::string_view sql);

  // Runs a statement to completion: bind(sqlite3_stmt*) binds parameters (it is called
  // again on a retry), row(sqlite3_stmt*) sees each result row. Waits out a busy lock,
  // recovers once from a corrupt file, logs and returns false on any other error.
  template <class Bind, class Row>
  bool run(Stmt& s, Bind&& bind, Row&& row);
  template <class Bind>
  bool run(Stmt& s, Bind&& bind) {
    return run(s, bind, [](sqlite3_stmt*) {});
  }

  // Executes plain SQL without parameters, with the same retry rules.
  bool exec(const char* sql);

 private:
  // corrupt: the file's content is damaged (moved aside, even at run time);
  // unreadable: it could not be read at all (moved aside only when found at open).
  enum class Fault { none, busy, corrupt, unreadable, other };
  static Fault classify(int rc);
  // Opens and checks the file; returns the fault that made it unusable (none on success).
  Fault openFile();
  void openFallback();      // in-memory, after the file could not be used at all
  bool openReadOnlyCopy();  // in-memory copy of a sound file that cannot be written
  void close();
  // Reopens after `fault`: a damaged or unreadable file is moved aside first.
  void recover(Fault fault, const char* why);
  void moveAside();
  bool prepare(Stmt& s);
  void logError(const char* op, int rc) const;
  bool backoff(int attempt);  // sleeps; false once the retry budget is spent

  std::filesystem::path file_;
  std::string schema_;
  std::string what_;
  sqlite3* db_ = nullptr;
  bool inMemory_ = false;
  int lastRc_ = SQLITE_OK;
  bool opening_ = false;  // checks during open report faults instead of recovering
  std::vector<std::unique_ptr<Stmt>> stmts_;
  std::vector<std::filesystem::path> movedAside_;
};

template <class Bind, class Row>
bool SqliteDb::run(Stmt& s, Bind&& bind, Row&& row) {
  bool recovered = false;
  for (int attempt = 0;; ++attempt) {
    if (!s.stmt_ && !prepare(s)) {
      if (!recovered && !opening_ && db_ && classify(lastRc_) == Fault::corrupt) {
        recovered = true;
        recover(Fault::corrupt, "preparing a statement");
        continue;
      }
      return false;
    }
    sqlite3_reset(s.stmt_);
    sqlite3_clear_bindings(s.stmt_);
    bind(s.stmt_);
    int rc;
    while ((rc = sqlite3_step(s.stmt_)) == SQLITE_ROW) row(s.stmt_);
    sqlite3_reset(s.stmt_);
    lastRc_ = rc;
    if (rc == SQLITE_DONE) return true;
    switch (classify(rc)) {
      case Fault::busy:
        if (backoff(attempt)) continue;
        logError("waiting for the database lock", rc);
        return false;
      case Fault::corrupt:
        if (!recovered && !opening_) {
          recovered = true;
          recover(Fault::corrupt, "running a statement");
          continue;
        }
        [[fallthrough]];
      default:
        logError("running a statement", rc);
        return false;
    }
  }
}

}  // namespace rf::detail
