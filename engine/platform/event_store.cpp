/*
 * Keeps a queue of events in an SQLite table, with a list in memory for those not yet written.
 * append() checks the JSON, gives the event an id, puts it in the list and then tries to write the
 * whole list in one transaction; the list is emptied only when that succeeds. Readers and removal
 * therefore treat the table and the list as one queue. Ids are provisional until written, because
 * another process may have added rows to the same file.
 */
#include "engine/platform/event_store.h"

#include "engine/core/log.h"

#include <algorithm>
#include <chrono>

#include "engine/io/detail/sqlite_db.h"
#include "engine/io/write_behind.h"

namespace rf {
namespace {

// An INTEGER PRIMARY KEY given NULL gets its number from SQLite, which the insert in write()
// relies on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    "id INTEGER PRIMARY KEY, service TEXT, name TEXT, params TEXT, at REAL)";

// SQLITE_STATIC makes no copy, so the text must stay alive and unchanged until the statement has
// run.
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

// SQLite returns a null pointer for a NULL column, and a std::string must not be built from that.
std::string columnText(sqlite3_stmt* st, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? t : "";
}

double wallClockNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Numbering continues from the largest id in the file. An empty table gives 0, so the first event
// gets id 1.
EventStore::EventStore(std::filesystem::path file, std::chrono::milliseconds lockWait)
    : db_(std::make_unique<detail::SqliteDb>(std::move(file), "events", kSchema, "analytics", lockWait)) {
  db_->run(
      db_->statement("SELECT coalesce(max(id), 0) FROM events"), [](sqlite3_stmt*) {},
      [&](sqlite3_stmt* s) { lastId_ = sqlite3_column_int64(s, 0); });
}

// The last chance to save, so this write is the patient one. On failure the log gets services and
// names but not the params.
EventStore::~EventStore() {
  if (unsaved_.empty() || write(true)) return;
  std::string names;
  for (const auto& e : unsaved_) {
    if (!names.empty()) names += ", ";
    names += e.service + "/" + e.name;
  }
  rf::log::error("analytics database {}: {} event(s) could not be saved and are lost: {}", file().string(),
                 unsaved_.size(), names);
}

void EventStore::appendBehind(std::unique_ptr<EventStore>& store, std::filesystem::path dir,
                              std::string service, std::string name, std::string paramsJson) {
  // The time is taken while the job is being built, so a busy writer does not shift it. `store` is
  // captured by reference and must outlive the job.
  WriteBehind::post([&store, dir = std::move(dir), service = std::move(service), name = std::move(name),
                     params = std::move(paramsJson), at = wallClockNow()] {
    if (!store) store = openIn(dir);
    store->append(service, name, params, at);
  });
}

std::unique_ptr<EventStore> EventStore::openIn(const std::filesystem::path& dir) {
  return std::make_unique<EventStore>(dir / kFileName);
}

std::int64_t EventStore::append(std::string_view service, std::string_view name, std::string_view paramsJson,
                                std::optional<double> at) {
  // Starts false so that a statement yielding no row, as when json() rejects malformed text, also
  // counts as a refusal.
  bool valid = false;
  std::string params;
  db_->run(
      db_->statement("SELECT json_valid(?1), json(?1)"), [&](sqlite3_stmt* s) { bindText(s, 1, paramsJson); },
      [&](sqlite3_stmt* s) {
        valid = sqlite3_column_int(s, 0) != 0;
        if (valid) params = columnText(s, 1);
      });
  if (!valid) {
    rf::log::warn("analytics event {}/{} refused: params are not valid JSON: {}", service, name, paramsJson);
    return 0;
  }
  // The event goes through the list even when the file is healthy, so write() has a single source
  // and order is kept.
  unsaved_.push_back(
      {++lastId_, std::string(service), std::string(name), std::move(params), at.value_or(wallClockNow())});
  // Copied now because a successful write() empties the list. After success the file's id is
  // returned instead, as it can differ from this one.
  const std::int64_t kept = unsaved_.back().id;
  // Older events kept in memory go first, in one transaction with this one.
  if (write(false)) return lastWritten_;
  return kept;
}

// All or nothing: on failure the list and both id fields are as before, so the call can simply be
// repeated later.
bool EventStore::write(bool patient) {
  std::vector<std::int64_t> ids;
  bool ok = db_->write(
      [&] {
        // Cleared inside the block so that running it again cannot leave ids from an earlier
        // attempt.
        ids.clear();
        // A proposed id is used only if it is above every id in the table; otherwise the CASE
        // gives NULL and SQLite picks the next one. With 5 and 6 waiting while another process has
        // written 5, the first becomes 6 and the second, no longer above the maximum, becomes 7.
        // RETURNING reports the id really used.
        auto& insert = db_->statement(
            "INSERT INTO events(id, service, name, params, at) "
            "VALUES((SELECT CASE WHEN ?1 > coalesce(max(id), 0) THEN ?1 END FROM events), ?2, ?3, ?4, ?5) "
            "RETURNING id");
        for (const auto& e : unsaved_) {
          std::int64_t id = 0;
          const bool done = db_->run(
              insert,
              [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, e.id);
                bindText(s, 2, e.service);
                bindText(s, 3, e.name);
                bindText(s, 4, e.params);
                sqlite3_bind_double(s, 5, e.at);
              },
              [&](sqlite3_stmt* s) { id = sqlite3_column_int64(s, 0); });
          if (!done) return false;
          ids.push_back(id);
        }
        return true;
      },
      patient);
  if (!ok) return false;
  // Catches up with ids the file chose, 7 in the example above, so the next append proposes 8.
  for (auto id : ids) lastId_ = std::max(lastId_, id);
  lastWritten_ = ids.empty() ? 0 : ids.back();
  unsaved_.clear();
  return true;
}

bool EventStore::flush() { return unsaved_.empty() || write(false); }

// Merges the table's rows with the unsaved events, then sorts and cuts.
std::vector<StoredEvent> EventStore::pending(std::string_view service, std::size_t limit) {
  std::vector<StoredEvent> out;
  // The default limit is the largest size_t, which may not fit SQLite's signed 64-bit parameter.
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
  for (const auto& e : unsaved_)
    if (service.empty() || e.service == service) out.push_back(e);
  // The limit has so far applied to the table alone. With limit 2, rows 3 and 4 and an unsaved 6
  // make three entries, and the cut must follow the sort to drop the newest. Being stable, the
  // sort puts a row before an unsaved event with the same id.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::int64_t EventStore::count(std::string_view service) {
  std::int64_t n = 0;
  db_->run(
      db_->statement("SELECT count(*) FROM events WHERE ?1 IS NULL OR service = ?1"),
      [&](sqlite3_stmt* s) { bindService(s, 1, service); },
      [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); });
  // Nothing is counted twice, since a successful write empties the list.
  for (const auto& e : unsaved_)
    if (service.empty() || e.service == service) ++n;
  return n;
}

// The bound is inclusive. The list is trimmed first and whatever happens to the file; the result
// speaks only for the file.
bool EventStore::removeThrough(std::int64_t lastId, std::string_view service) {
  std::erase_if(unsaved_, [&](const StoredEvent& e) {
    return e.id <= lastId && (service.empty() || e.service == service);
  });
  return db_->write([&] {
    return db_->run(db_->statement("DELETE FROM events WHERE id <= ?1 AND (?2 IS NULL OR service = ?2)"),
                    [&](sqlite3_stmt* s) {
                      sqlite3_bind_int64(s, 1, lastId);
                      bindService(s, 2, service);
                    });
  });
}

const std::filesystem::path& EventStore::file() const { return db_->file(); }
bool EventStore::inMemory() const { return db_->inMemory(); }

}  // namespace rf
