#include "engine/io/detail/sqlite_db.h"

#include "engine/core/log.h"

#include <cstdio>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace rf::detail {
namespace {

constexpr int kBusyTimeoutMs = 1000;
// On top of SQLite's own busy timeout: WAL recovery and lock upgrades can report busy
// at once without waiting, so we also retry ourselves for a few seconds.
constexpr int kMaxAttempts = 60;

std::string timestampSuffix() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

SqliteDb::SqliteDb(fs::path file, std::string schema, std::string what)
    : file_(std::move(file)), schema_(std::move(schema)), what_(std::move(what)) {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (Fault f = openFile(); f != Fault::none) recover(f, "opening");
}

SqliteDb::~SqliteDb() { close(); }

SqliteDb::Fault SqliteDb::classify(int rc) {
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
      return Fault::unreadable;
    default:
      return Fault::other;
  }
}

SqliteDb::Fault SqliteDb::openFile() {
  close();
  inMemory_ = false;
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    rf::log::warn("{} database {}: cannot open: {}", what_, file_.string(),
                  db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    close();
    return classify(rc) == Fault::busy ? Fault::busy : Fault::unreadable;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  opening_ = true;
  // Reading the journal mode is the first real read of the file: garbage fails here.
  // quick_check then catches damaged pages of a file whose header looks fine.
  bool ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL");
  if (ok) {
    std::string verdict;
    Stmt& check = statement("PRAGMA quick_check(3)");
    ok = run(
             check, [](sqlite3_stmt*) {},
             [&](sqlite3_stmt* st) {
               if (auto* t = sqlite3_column_text(st, 0)) {
                 if (!verdict.empty()) verdict += "; ";
                 verdict += reinterpret_cast<const char*>(t);
               }
             }) &&
         verdict == "ok";
    if (ok == false && !verdict.empty())
      rf::log::warn("{} database {}: integrity check says: {}", what_, file_.string(), verdict);
  }
  ok = ok && exec(schema_.c_str());
  opening_ = false;
  if (ok) return Fault::none;
  // A failed integrity check ends with SQLITE_DONE: the file opened but is damaged.
  Fault f = classify(lastRc_);
  if (f == Fault::none || f == Fault::other) f = Fault::corrupt;
  close();
  return f;
}

void SqliteDb::openFallback() {
  close();
  inMemory_ = true;
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !exec(schema_.c_str())) {
    rf::log::error("{} store: even an in-memory database failed; nothing will be kept", what_);
    close();
    return;
  }
  rf::log::error("{} database {} cannot be used; keeping values in memory for this run", what_,
                 file_.string());
}

void SqliteDb::close() {
  for (auto& s : stmts_) s->finalize();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqliteDb::recover(Fault fault, const char* why) {
  close();
  if (inMemory_) {
    openFallback();
    return;
  }
  if (fault == Fault::busy) {
    // Another process holds the file longer than we wait; its data is fine, so never
    // move it aside for that.
    rf::log::warn("{} database {} stayed locked while {}", what_, file_.string(), why);
    openFallback();
    return;
  }
  // A sound file that only cannot be written (read-only file or folder, no room for its
  // journal) keeps its values: they are used from memory and the file is left alone.
  if (fault != Fault::corrupt && openReadOnlyCopy()) return;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file_, ec))) moveAside();
  if (openFile() != Fault::none) openFallback();
}

bool SqliteDb::openReadOnlyCopy() {
  std::error_code ec;
  if (!fs::is_regular_file(file_, ec)) return false;
  std::string uri = "file:";
  for (char c : file_.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(c));
      uri += esc;
    } else {
      uri += c;
    }
  }
  // Read-only first (sees a journal beside it); immutable when even that needs writing.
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
    sqlite3* mem = nullptr;
    if (ok && sqlite3_open(":memory:", &mem) == SQLITE_OK) {
      sqlite3_backup* b = sqlite3_backup_init(mem, "main", src, "main");
      ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
      ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
      ok = ok && sqlite3_exec(mem, schema_.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    } else {
      ok = false;
    }
    sqlite3_close_v2(src);
    if (ok) {
      close();
      db_ = mem;
      inMemory_ = true;
      rf::log::warn(
          "{} database {} cannot be written; its values are used from memory and changes this run "
          "are not saved",
          what_, file_.string());
      return true;
    }
    if (mem) sqlite3_close_v2(mem);
  }
  return false;
}

void SqliteDb::moveAside() {
  const std::string base = file_.string() + ".corrupt-" + timestampSuffix();
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file_, target, ec);
  if (ec) {
    rf::log::warn("{} database {} is unreadable and could not be moved aside: {}", what_, file_.string(),
                  ec.message());
    return;
  }
  // The journal belongs to the damaged file: keep it with it, and drop the shared-memory
  // index, which is rebuilt from scratch.
  fs::rename(file_.string() + "-wal", target.string() + "-wal", ec);
  fs::remove(file_.string() + "-shm", ec);
  movedAside_.push_back(target);
  rf::log::warn("{} database {} was corrupt or unreadable; moved it to {} and started a new one", what_,
                file_.string(), target.string());
}

SqliteDb::Stmt& SqliteDb::statement(std::string_view sql) {
  for (auto& s : stmts_)
    if (s->sql_ == sql) return *s;
  stmts_.push_back(std::unique_ptr<Stmt>(new Stmt(std::string(sql))));
  return *stmts_.back();
}

bool SqliteDb::prepare(Stmt& s) {
  if (!db_) return false;
  for (int attempt = 0;; ++attempt) {
    int rc = sqlite3_prepare_v3(db_, s.sql_.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s.stmt_, nullptr);
    lastRc_ = rc;
    if (rc == SQLITE_OK) return true;
    s.stmt_ = nullptr;
    if (classify(rc) == Fault::busy && backoff(attempt)) continue;
    logError("preparing a statement", rc);
    return false;
  }
}

bool SqliteDb::exec(const char* sql) {
  if (!db_) return false;
  for (int attempt = 0;; ++attempt) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    lastRc_ = rc;
    if (rc == SQLITE_OK) return true;
    if (classify(rc) == Fault::busy && backoff(attempt)) continue;
    logError(sql, rc);
    return false;
  }
}

bool SqliteDb::backoff(int attempt) {
  if (attempt >= kMaxAttempts) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 2 : 50));
  return true;
}

void SqliteDb::logError(const char* op, int rc) const {
  rf::log::warn("{} database {}: error {} while {}: {}", what_, file_.string(), rc, op,
                db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

}  // namespace rf::detail
