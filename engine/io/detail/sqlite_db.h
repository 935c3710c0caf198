#pragma once
// Internal: one small SQLite database file with the fault rules the stores share.
// Only engine .cpp files include this (it pulls in sqlite3.h).
//
// - WAL journal, synchronous=NORMAL: a committed statement survives a crash of the
//   process; a power cut may lose the last few.
// - Another process on the same file: a write waits for its lock, but only for a
//   bounded time (`lockWait`, logged when it runs long). Once a wait has run out, later
//   attempts do not wait again until a write goes through, so play never stalls on a
//   lock.
// - Only a damaged file is renamed aside (with a timestamp suffix, logged) and a fresh one
//   created: SQLite says corrupt / not a database, the integrity check fails, or
//   something that is not a file (a folder) sits in its place. A full disk, a read-only
//   file or folder, a lock held by another process or any other I/O error leaves the
//   file alone: its values are read if they can be read at all, and the stores keep what
//   they cannot write in memory and write it later (see write()).
// - A table of the wrong shape (a view, other columns) is reported and the file left
//   alone; the store runs from memory.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rf::detail {

class SqliteDb {
 public:
  using Clock = std::chrono::steady_clock;

  // A prepared statement owned by the database; survives a reopen (re-prepared lazily).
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

  // `what` names the store in log lines ("settings"); `table` is the one table `schema`
  // creates (CREATE TABLE IF NOT EXISTS ...); its shape in the file is checked on open.
  SqliteDb(std::filesystem::path file, std::string table, std::string schema, std::string what,
           std::chrono::milliseconds lockWait);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // False while the store reads from a copy in memory (or from nothing) instead of the file.
  bool onFile() const { return onFile_; }
  bool inMemory() const { return !onFile_; }
  // Files this store moved aside since it was opened (newest last).
  const std::vector<std::filesystem::path>& movedAside() const { return movedAside_; }
  // Grows whenever the connection is replaced (reopened, or a fresh file after a damaged
  // one was moved aside): a store holding values read from it reads them again.
  std::uint64_t generation() const { return generation_; }

  // Returns a statement for `sql`; the reference stays valid for the database's life.
  Stmt& statement(std::string_view sql);

  // Runs a statement to completion: bind(sqlite3_stmt*) binds parameters (it is called
  // again on a retry), row(sqlite3_stmt*) sees each result row. Waits a bounded time for
  // a lock, recovers once from a damaged file, logs and returns false on any other error
  // (quietly inside write(), which logs for the whole transaction).
  template <class Bind, class Row>
  bool run(Stmt& s, Bind&& bind, Row&& row);
  template <class Bind>
  bool run(Stmt& s, Bind&& bind) {
    return run(s, bind, [](sqlite3_stmt*) {});
  }

  // Runs apply() (statements through run()) in one write transaction on the file and
  // commits it; returns false, rolled back, when the file cannot take it now: not
  // reachable (tried again first), full, read-only, locked past the wait, or found
  // damaged (then moved aside and a fresh file opened: check movedAside()). The first
  // failure of a run of failures is logged, and so is the first success after it.
  // `patient` waits the full lock time even after an earlier wait ran out (at exit).
  template <class Apply>
  bool write(Apply&& apply, bool patient = false) {
    return writeWith(patient, &apply,
                     [](void* a) { return (*static_cast<std::remove_reference_t<Apply>*>(a))(); });
  }

 private:
  enum class Fault { none, busy, corrupt, unreadable, wrongShape, other };
  static Fault classify(int rc);

  // Opens the file and checks it can be read; on success the connection is in db_.
  Fault openFile();
  // In-memory copy of a sound file that cannot be opened normally (read-only, locked).
  bool openCopy();
  void openEmpty(bool quiet = false);  // in-memory and empty, when nothing could be read
  void openAny();                      // the file, else a copy of it, else an empty store; moves damage aside
  bool reopen();                       // back to the file after running from memory
  void adopt(sqlite3* db, bool onFile);
  void close();
  void moveAside();
  // Empty when the table in `db` has the shape `schema` gives it (or is missing).
  std::string shapeProblem(sqlite3* db);
  bool prepare(Stmt& s);
  void logError(const char* op, int rc) const;
  bool writeWith(bool patient, void* ctx, bool (*apply)(void*));
  // Runs plain SQL on `db` (any connection, also one not adopted yet), waiting out locks
  // until the deadline; `row` sees each result row. Returns the SQLite result code.
  template <class Row>
  int query(sqlite3* db, const char* sql, Row&& row);
  int query(sqlite3* db, const char* sql) {
    return query(db, sql, [](sqlite3_stmt*) {});
  }

  // Lock waits: a deadline per outer operation; nested ones share it.
  void beginOp(bool patient);
  void endOp();
  bool waitMore();  // sleeps a little; false once the deadline has passed
  static int onBusy(void* self, int count);
  void lockTimedOut(const char* during);

  std::filesystem::path file_;
  std::string table_;
  std::string schema_;
  std::string what_;
  std::chrono::milliseconds lockWait_;
  sqlite3* db_ = nullptr;
  bool onFile_ = false;
  bool wal_ = false;       // journal_mode=WAL took (a full disk may refuse it at open)
  bool badShape_ = false;  // the table has the wrong shape: never written
  bool quiet_ = false;     // trying the file again: its faults were logged already
  bool writing_ = false;   // inside write(): statement errors are not logged one by one
  bool writeFailing_ = false;
  bool lockedOut_ = false;  // a lock wait ran out: later waits are skipped until a write lands
  int lastRc_ = SQLITE_OK;
  std::uint64_t generation_ = 0;
  int opDepth_ = 0;
  Clock::time_point opStart_{};
  Clock::time_point deadline_{};
  bool lockLogged_ = false;
  std::vector<std::unique_ptr<Stmt>> stmts_;
  std::vector<std::filesystem::path> movedAside_;
};

template <class Bind, class Row>
bool SqliteDb::run(Stmt& s, Bind&& bind, Row&& row) {
  beginOp(false);
  bool recovered = false;
  bool ok = false;
  for (;;) {
    if (!s.stmt_ && !prepare(s)) {
      if (!recovered && !writing_ && onFile_ && classify(lastRc_) == Fault::corrupt) {
        recovered = true;
        moveAside();
        openAny();
        continue;
      }
      break;
    }
    sqlite3_reset(s.stmt_);
    sqlite3_clear_bindings(s.stmt_);
    bind(s.stmt_);
    int rc;
    while ((rc = sqlite3_step(s.stmt_)) == SQLITE_ROW) row(s.stmt_);
    sqlite3_reset(s.stmt_);
    lastRc_ = rc;
    if (rc == SQLITE_DONE) {
      ok = true;
      break;
    }
    const Fault f = classify(rc);
    if (f == Fault::busy && waitMore()) continue;
    if (f == Fault::busy) lockTimedOut("running a statement");
    if (f == Fault::corrupt && !recovered && !writing_ && onFile_) {
      recovered = true;
      moveAside();
      openAny();
      continue;
    }
    if (!writing_) logError("running a statement", rc);
    break;
  }
  endOp();
  return ok;
}

template <class Row>
int SqliteDb::query(sqlite3* db, const char* sql, Row&& row) {
  for (;;) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && st) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (st) sqlite3_finalize(st);
    lastRc_ = rc;
    if (classify(rc) == Fault::busy && waitMore()) continue;
    return rc;
  }
}

}  // namespace rf::detail
