#include "engine/platform/event_store.h"

#include "engine/core/log.h"

#include <chrono>

#include "engine/io/detail/sqlite_db.h"

namespace rf {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    "id INTEGER PRIMARY KEY, service TEXT, name TEXT, params TEXT, at REAL)";

void bindText(sqlite3_stmt* st, int index, std::string_view s) {
  sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

// An empty service filter binds NULL, which the queries read as "any".
void bindService(sqlite3_stmt* st, int index, std::string_view service) {
  if (service.empty())
    sqlite3_bind_null(st, index);
  else
    bindText(st, index, service);
}

std::string columnText(sqlite3_stmt* st, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? t : "";
}

double wallClockNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

EventStore::EventStore(std::filesystem::path file)
    : db_(std::make_unique<detail::SqliteDb>(std::move(file), kSchema, "analytics")) {}

EventStore::~EventStore() = default;

std::unique_ptr<EventStore> EventStore::openIn(const std::filesystem::path& dir) {
  return std::make_unique<EventStore>(dir / kFileName);
}

std::int64_t EventStore::append(std::string_view service, std::string_view name, std::string_view paramsJson,
                                std::optional<double> at) {
  bool valid = false;
  db_->run(
      db_->statement("SELECT json_valid(?1)"), [&](sqlite3_stmt* s) { bindText(s, 1, paramsJson); },
      [&](sqlite3_stmt* s) { valid = sqlite3_column_int(s, 0) != 0; });
  if (!valid) {
    rf::log::warn("analytics event {}/{} refused: params are not valid JSON: {}", service, name, paramsJson);
    return 0;
  }
  std::int64_t id = 0;
  const double when = at.value_or(wallClockNow());
  bool ok = db_->run(
      db_->statement("INSERT INTO events(service, name, params, at) "
                     "VALUES(?1, ?2, json(?3), ?4) RETURNING id"),
      [&](sqlite3_stmt* s) {
        bindText(s, 1, service);
        bindText(s, 2, name);
        bindText(s, 3, paramsJson);
        sqlite3_bind_double(s, 4, when);
      },
      [&](sqlite3_stmt* s) { id = sqlite3_column_int64(s, 0); });
  return ok ? id : 0;
}

std::vector<StoredEvent> EventStore::pending(std::string_view service, std::size_t limit) {
  std::vector<StoredEvent> out;
  const auto cap = static_cast<std::int64_t>(
      std::min<std::size_t>(limit, static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())));
  db_->run(
      db_->statement("SELECT id, service, name, params, at FROM events "
                     "WHERE ?1 IS NULL OR service = ?1 ORDER BY id LIMIT ?2"),
      [&](sqlite3_stmt* s) {
        out.clear();
        bindService(s, 1, service);
        sqlite3_bind_int64(s, 2, cap);
      },
      [&](sqlite3_stmt* s) {
        out.push_back({sqlite3_column_int64(s, 0), columnText(s, 1), columnText(s, 2), columnText(s, 3),
                       sqlite3_column_double(s, 4)});
      });
  return out;
}

std::int64_t EventStore::count(std::string_view service) {
  std::int64_t n = 0;
  db_->run(
      db_->statement("SELECT count(*) FROM events WHERE ?1 IS NULL OR service = ?1"),
      [&](sqlite3_stmt* s) { bindService(s, 1, service); },
      [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); });
  return n;
}

bool EventStore::removeThrough(std::int64_t lastId, std::string_view service) {
  return db_->run(db_->statement("DELETE FROM events WHERE id <= ?1 AND (?2 IS NULL OR service = ?2)"),
                  [&](sqlite3_stmt* s) {
                    sqlite3_bind_int64(s, 1, lastId);
                    bindService(s, 2, service);
                  });
}

const std::filesystem::path& EventStore::file() const { return db_->file(); }
bool EventStore::inMemory() const { return db_->inMemory(); }

}  // namespace rf
