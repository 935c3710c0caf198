/*
 * Keeps one table in a SQLite file and goes on from memory when the file cannot be used. openAny()
 * tries the file, then a new file once a damaged one is moved aside, then a memory copy of what
 * can still be read, and last an empty memory database; adopt() makes the result the current
 * connection. writeWith() runs a caller's writes in one transaction and tries reopen() first while
 * the connection is not on the file. Lock waits share one deadline per outermost beginOp()/endOp()
 * pair. Once badShape_ is set, reopen() and writeWith() refuse at once.
 */
#include "engine/io/detail/sqlite_db.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace rf::detail {
namespace {

// A lock wait this long is worth a log line: a short one is two writers taking turns.
constexpr auto kLockWorthLogging = std::chrono::milliseconds(100);

// Local time to the second, 15 characters. Two calls within one second give the same text, so
// moveAside() adds a counter when the name is taken.
std::string timestampSuffix() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

std::string text(sqlite3_stmt* st, int col) {
  // SQLite returns a null pointer for a NULL value, and a std::string must not be built from one.
  // The text is copied because the pointer dies with the next step of the statement.
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? t : "";
}

std::string fileUri(const fs::path& file) {
  std::string uri = "file:";
  for (char c : file.string()) {
    // In a URI `?` starts the parameters, `#` the fragment and `%` an escape, so these three are
    // written as hex: "a?b.db" becomes "file:a%3Fb.db". openCopy() can then append its own
    // `?mode=...`.
    if (c == '%' || c == '?' || c == '#') {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(c));
      uri += esc;
    } else {
      uri += c;
    }
  }
  return uri;
}

double seconds(std::chrono::milliseconds ms) { return static_cast<double>(ms.count()) / 1000.0; }

}  // namespace

SqliteDb::SqliteDb(fs::path file, std::string table, std::string schema, std::string what,
                   std::chrono::milliseconds lockWait)
    : file_(std::move(file)),
      table_(std::move(table)),
      schema_(std::move(schema)),
      what_(std::move(what)),
      lockWait_(std::max(lockWait, std::chrono::milliseconds(0))) {
  // An error here is dropped on purpose: without the folder the open below fails and reports it.
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  // Without an open operation waitMore() gives up at once, so a file locked for a moment would
  // count as busy on the first try.
  beginOp(false);
  openAny();
  endOp();
}

SqliteDb::~SqliteDb() { close(); }

SqliteDb::Fault SqliteDb::classify(int rc) {
  // The low byte is the primary code; extended codes carry detail above it. SQLITE_IOERR_READ is
  // 266, and 266 & 0xff is 10, SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return Fault::none;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Fault::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return Fault::corrupt;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
    case SQLITE_FULL:
      return Fault::unreadable;
    default:
      return Fault::other;
  }
}

// ---- opening ----

SqliteDb::Fault SqliteDb::openFile() {
  std::error_code ec;
  const auto status = fs::status(file_, ec);
  // A folder (or anything else that is not a file) in its place can never become a
  // database: it is moved aside like a damaged file.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (!quiet_) rf::log::warn("{} database {} is not a file", what_, file_.string());
    return Fault::corrupt;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  lastRc_ = rc;
  if (rc != SQLITE_OK) {
    if (!quiet_)
      rf::log::warn("{} database {}: cannot open: {}", what_, file_.string(),
                    db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // A failed open usually still hands back a connection that must be closed; closing null does
    // nothing.
    sqlite3_close_v2(db);
    return classify(rc) == Fault::busy ? Fault::busy : Fault::unreadable;
  }
  sqlite3_extended_result_codes(db, 1);
  // Installed before the first read, so a lock met by the check below is waited for within the
  // current operation's deadline.
  sqlite3_busy_handler(db, &SqliteDb::onBusy, this);

  // Closes the connection, so any sqlite3_errmsg() text has to be read before calling it.
  auto fail = [&](Fault f) {
    sqlite3_close_v2(db);
    return f;
  };
  // quick_check is the first real read: garbage fails here, and damaged pages of a file
  // whose header looks fine are found.
  std::string verdict;
  rc = query(db, "PRAGMA quick_check(3)", [&](sqlite3_stmt* st) {
    if (!verdict.empty()) verdict += "; ";
    verdict += text(st, 0);
  });
  if (rc != SQLITE_OK) {
    const Fault f = classify(rc);
    // Busy and corrupt are left out because lockTimedOut() and moveAside() report them.
    if ((f == Fault::unreadable || f == Fault::other) && !quiet_)
      rf::log::warn("{} database {} cannot be read: {}", what_, file_.string(), sqlite3_errmsg(db));
    return fail(f == Fault::busy || f == Fault::corrupt ? f : Fault::unreadable);
  }
  if (verdict != "ok") {
    rf::log::warn("{} database {}: integrity check says: {}", what_, file_.string(), verdict);
    return fail(Fault::corrupt);
  }
  // Must come before the WAL switch and the schema below, which write to the file: one with a
  // different table has to stay untouched.
  const std::string problem = shapeProblem(db);
  if (!problem.empty()) {
    rf::log::error(
        "{} database {}: {}; the file is left as it is, nothing is saved to it, and this run "
        "keeps its {} in memory only",
        what_, file_.string(), problem, table_);
    badShape_ = true;
    return fail(Fault::wrongShape);
  }
  // Switching to WAL writes the header of a file still in another journal mode, so a full
  // disk or a read-only file refuses it; the file is read all the same.
  std::string mode;
  rc = query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) { mode = text(st, 0); });
  if (classify(rc) == Fault::corrupt || classify(rc) == Fault::busy) return fail(classify(rc));
  const bool wal = rc == SQLITE_OK && mode == "wal";
  query(db, "PRAGMA synchronous=NORMAL");
  // A new file gets its table now if it can; otherwise the first write makes it.
  query(db, schema_.c_str());
  adopt(db, true);
  // Set after adopt(), which resets wal_ to false.
  wal_ = wal;
  return Fault::none;
}

// Returns an empty string when the table is missing or has the expected columns, else a
// description for the log. The comparison is of text, so column order and the spelling of types
// matter.
std::string SqliteDb::shapeProblem(sqlite3* db) {
  std::string type;
  const std::string findSql = "SELECT type FROM sqlite_master WHERE name = '" + table_ + "'";
  query(db, findSql.c_str(), [&](sqlite3_stmt* st) { type = text(st, 0); });
  if (type.empty()) return {};
  if (type != "table") return "`" + table_ + "` is a " + type + ", not a table";

  auto columns = [&](sqlite3* from) {
    std::string out;
    const std::string sql = "PRAGMA table_info('" + table_ + "')";
    // Builds one entry per column from name, type, not-null flag and key position, for example "k
    // TEXT NOT NULL PRIMARY KEY". Default values (column 4) are not compared.
    query(from, sql.c_str(), [&](sqlite3_stmt* st) {
      if (!out.empty()) out += ", ";
      out += text(st, 1);
      if (auto t = text(st, 2); !t.empty()) out += " " + t;
      if (sqlite3_column_int(st, 3)) out += " NOT NULL";
      if (sqlite3_column_int(st, 5)) out += " PRIMARY KEY";
    });
    return out;
  };
  // The expected list comes from running schema_ in an empty memory database, so it follows the
  // schema without a second list to maintain.
  std::string expected;
  sqlite3* scratch = nullptr;
  if (sqlite3_open(":memory:", &scratch) == SQLITE_OK &&
      sqlite3_exec(scratch, schema_.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
    expected = columns(scratch);
  sqlite3_close_v2(scratch);
  const std::string actual = columns(db);
  if (actual == expected) return {};
  return "`" + table_ + "` has the columns (" + actual + ") instead of (" + expected + ")";
}

bool SqliteDb::openCopy() {
  std::error_code ec;
  if (!fs::is_regular_file(file_, ec)) return false;
  const std::string uri = fileUri(file_);
  // Read-only first (sees a journal beside it); immutable when even that cannot be done:
  // the folder is read-only, or another process holds the file locked.
  for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
    sqlite3* src = nullptr;
    bool ok = sqlite3_open_v2((uri + mode).c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
              SQLITE_OK;
    std::string verdict;
    ok = ok &&
         sqlite3_exec(
             src, "PRAGMA quick_check(1)",
             [](void* out, int, char** values, char**) {
               *static_cast<std::string*>(out) = values[0] ? values[0] : "";
               return 0;
             },
             &verdict, nullptr) == SQLITE_OK &&
         verdict == "ok";
    if (ok) {
      // A wrong shape ends the search: the second mode would read the same table.
      if (const std::string problem = shapeProblem(src); !problem.empty()) {
        rf::log::error(
            "{} database {}: {}; the file is left as it is and this run keeps its {} in memory only", what_,
            file_.string(), problem, table_);
        badShape_ = true;
        sqlite3_close_v2(src);
        return false;
      }
    }
    sqlite3* mem = nullptr;
    if (ok && sqlite3_open(":memory:", &mem) == SQLITE_OK) {
      // A step of -1 copies all pages in one go. The finish call stands left of `&& ok` so that it
      // runs even after a failed step and releases the backup before src is closed.
      sqlite3_backup* b = sqlite3_backup_init(mem, "main", src, "main");
      ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
      ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
      ok = ok && sqlite3_exec(mem, schema_.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    } else {
      ok = false;
    }
    sqlite3_close_v2(src);
    if (ok) {
      // Adopted as not on the file, so the next writeWith() goes through reopen() first.
      adopt(mem, false);
      rf::log::warn(
          "{} database {} cannot be written; its values are used from memory and changes are kept "
          "there until it can be",
          what_, file_.string());
      return true;
    }
    if (mem) sqlite3_close_v2(mem);
  }
  return false;
}

void SqliteDb::openEmpty(bool quiet) {
  sqlite3* mem = nullptr;
  if (sqlite3_open(":memory:", &mem) != SQLITE_OK ||
      sqlite3_exec(mem, schema_.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    rf::log::error("{} store: even an in-memory database failed; nothing will be kept", what_);
    sqlite3_close_v2(mem);
    // With db_ null, prepare() returns false for every statement.
    adopt(nullptr, false);
    return;
  }
  adopt(mem, false);
  if (!quiet)
    rf::log::error("{} database {} cannot be read; going on from memory for now", what_, file_.string());
}

void SqliteDb::openAny() {
  Fault f = openFile();
  if (f == Fault::corrupt) {
    // Done once only: if the second try fails too, the switch below settles for memory.
    moveAside();
    f = openFile();
  }
  switch (f) {
    case Fault::none:
      return;
    case Fault::wrongShape:
      openEmpty(true);  // already reported
      return;
    case Fault::busy:
      lockTimedOut("opening it");
      // A locked file may still be readable as an immutable copy, so busy goes on to openCopy().
      [[fallthrough]];
    default:
      if (!badShape_ && openCopy()) return;
      openEmpty();
  }
}

bool SqliteDb::reopen() {
  if (badShape_) return false;
  // The reasons it could not be used were logged when it first failed.
  quiet_ = true;
  // openFile() adopts a connection only on success, so after a failed try the memory database
  // stays in use. On success adopt() closes it, and nothing is copied from it to the file here.
  Fault f = openFile();
  quiet_ = false;
  if (f == Fault::corrupt) {
    moveAside();
    f = openFile();
  }
  if (f == Fault::busy) lockTimedOut("opening it again");
  if (f != Fault::none) {
    if (!db_) openEmpty(true);  // the damaged file was moved aside and no new one could be made
    return false;
  }
  rf::log::info("{} database {} can be used again", what_, file_.string());
  return true;
}

// Takes ownership of db, which may be null, and closes the connection held before. generation_
// changes each time, which shows that the database behind db_ was replaced.
void SqliteDb::adopt(sqlite3* db, bool onFile) {
  close();
  db_ = db;
  onFile_ = onFile && db;
  wal_ = false;
  ++generation_;
}

void SqliteDb::close() {
  // Statements go first, since sqlite3_close_v2() keeps a connection alive while any are left. The
  // entries stay in stmts_ with their SQL.
  for (auto& s : stmts_) s->finalize();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  onFile_ = false;
}

void SqliteDb::moveAside() {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link with a missing target still counts as
  // something to move.
  if (!fs::exists(fs::symlink_status(file_, ec))) return;
  // Let go of the file before renaming it, so nothing more is written to it through us.
  if (onFile_) adopt(nullptr, false);
  const std::string base = file_.string() + ".corrupt-" + timestampSuffix();
  fs::path target = base;
  // A taken name gets "-1", then "-2" and so on, so an earlier damaged file is not overwritten.
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file_, target, ec);
  if (ec) {
    rf::log::warn("{} database {} is damaged and could not be moved aside: {}", what_, file_.string(),
                  ec.message());
    return;
  }
  // The journal belongs to the damaged file: keep it with it, and drop the shared-memory
  // index, which is rebuilt from scratch.
  fs::rename(file_.string() + "-wal", target.string() + "-wal", ec);
  fs::remove(file_.string() + "-shm", ec);
  movedAside_.push_back(target);
  rf::log::warn("{} database {} was damaged; moved it to {} and started a new one", what_, file_.string(),
                target.string());
}

// ---- statements ----

SqliteDb::Stmt& SqliteDb::statement(std::string_view sql) {
  // Equal SQL text shares one Stmt. The list holds pointers, so returned references stay valid
  // when it grows.
  for (auto& s : stmts_)
    if (s->sql_ == sql) return *s;
  stmts_.push_back(std::unique_ptr<Stmt>(new Stmt(std::string(sql))));
  return *stmts_.back();
}

bool SqliteDb::prepare(Stmt& s) {
  if (!db_) return false;
  for (;;) {
    int rc = sqlite3_prepare_v3(db_, s.sql_.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s.stmt_, nullptr);
    lastRc_ = rc;
    if (rc == SQLITE_OK) return true;
    s.stmt_ = nullptr;
    if (classify(rc) == Fault::busy && waitMore()) continue;
    if (classify(rc) == Fault::busy) lockTimedOut("preparing a statement");
    // During a write writeWith() reports the failure itself, using lastRc_.
    if (!writing_) logError("preparing a statement", rc);
    return false;
  }
}

// Returns true only after a successful COMMIT. When apply returns false, everything is rolled
// back.
bool SqliteDb::writeWith(bool patient, void* ctx, bool (*apply)(void*)) {
  if (badShape_) return false;
  beginOp(patient);
  bool ok = onFile_ || reopen();
  int failRc = lastRc_;
  std::string why = sqlite3_errstr(failRc);
  if (ok) {
    // A full disk may have refused WAL at open; the file keeps the documented journal.
    if (!wal_) {
      std::string mode;
      // Has to run before BEGIN, as SQLite cannot switch to WAL inside a transaction.
      query(db_, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) { mode = text(st, 0); });
      wal_ = mode == "wal";
    }
    writing_ = true;
    // IMMEDIATE takes the write lock up front, so the wait for another writer comes before any
    // work. The schema runs on every write, so it must succeed when the table already exists.
    ok = query(db_, "BEGIN IMMEDIATE") == SQLITE_OK && query(db_, schema_.c_str()) == SQLITE_OK &&
         apply(ctx) && query(db_, "COMMIT") == SQLITE_OK;
    writing_ = false;
    if (!ok) {
      failRc = lastRc_;
      // Read before ROLLBACK, which replaces the connection's error text.
      why = sqlite3_errmsg(db_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  if (ok) {
    lockedOut_ = false;
    if (writeFailing_)
      rf::log::info("{} database {} can be written again; what was kept in memory is saved", what_,
                    file_.string());
    writeFailing_ = false;
  } else {
    const Fault f = classify(failRc);
    if (f == Fault::busy) lockTimedOut("writing");
    if (!writeFailing_)
      rf::log::warn(
          "{} database {} cannot be written now ({}); changes are kept in memory and written when it can be",
          what_, file_.string(), why);
    writeFailing_ = true;
    // Damage found while writing replaces the database at once, but this write still returns
    // false.
    if (f == Fault::corrupt && onFile_) {
      moveAside();
      openAny();
    }
  }
  endOp();
  return ok;
}

void SqliteDb::logError(const char* op, int rc) const {
  rf::log::warn("{} database {}: error {} while {}: {}", what_, file_.string(), rc, op,
                db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

// ---- lock waits ----

void SqliteDb::beginOp(bool patient) {
  // Nested operations keep the outer deadline, so waits do not add up.
  if (opDepth_++ > 0) return;
  opStart_ = Clock::now();
  // After a lock timeout, operations that are not patient get no wait until a write succeeds. With
  // a lockWait_ of 2000 ms, a patient one still gets the full 2000.
  deadline_ = opStart_ + (lockedOut_ && !patient ? std::chrono::milliseconds(0) : lockWait_);
  lockLogged_ = false;
}

void SqliteDb::endOp() { --opDepth_; }

// Returns true after a short sleep when the caller should try again, false when the time is used
// up.
bool SqliteDb::waitMore() {
  const auto now = Clock::now();
  if (opDepth_ == 0 || now >= deadline_) return false;
  if (!lockLogged_ && now - opStart_ >= kLockWorthLogging) {
    lockLogged_ = true;
    rf::log::warn("{} database {} is locked by another process; waiting up to {:.1f} s for it", what_,
                  file_.string(), seconds(lockWait_));
  }
  // Capped by the time left: with 1 ms to go it sleeps 1 ms, not 2.
  std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(2), deadline_ - now));
  return true;
}

// SQLite retries on a nonzero result and returns SQLITE_BUSY on zero.
int SqliteDb::onBusy(void* self, int) { return static_cast<SqliteDb*>(self)->waitMore() ? 1 : 0; }

void SqliteDb::lockTimedOut(const char* during) {
  // Logged once per lockout; a successful write clears the flag.
  if (!lockedOut_)
    rf::log::warn("{} database {} stayed locked by another process while {} ({:.1f} s); going on from memory",
                  what_, file_.string(), during, seconds(lockWait_));
  lockedOut_ = true;
}

}  // namespace rf::detail
