/*
 * Keeps integer settings in memory and writes changes through to one SQLite table. PrefsStore
 * records a change in values_ and unsaved_ before it tries to write, and clears the pending state
 * only after a commit, so a later write carries whatever an earlier one could not save. The Prefs
 * functions share one process-wide store, opened on first use. With WriteBehind on they answer
 * from their own copy and post changes to the store, and they drain the queue before using or
 * replacing the store directly.
 */
#include "engine/io/prefs.h"

#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/io/detail/sqlite_db.h"
#include "engine/io/paths.h"
#include "engine/io/write_behind.h"

namespace rf {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// SQLITE_STATIC means SQLite keeps the pointer without copying, so the key must stay alive and
// unchanged until the statement has run. The callers pass keys held in unsaved_.
void bindKey(sqlite3_stmt* st, std::string_view key) {
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// The facade's store. With WriteBehind on, its writes run on the writer thread and the
// facade answers reads from `values`, the store's values with every change handed over
// since: the store itself is touched on the main thread only once the writer is idle.
struct Current {
  std::unique_ptr<PrefsStore> store;
  bool behind = false;
  std::map<std::string, std::int64_t, std::less<>> values;
};

Current& current() {
  // Closing the store at exit may log what it could not save: the logger is made first,
  // so it is destroyed after the store.
  [[maybe_unused]] static auto* logger = spdlog::default_logger_raw();
  static Current c;
  return c;
}

void adopt(std::unique_ptr<PrefsStore> store) {
  Current& c = current();
  // Posted jobs hold a raw pointer to the current store, so they must finish before the assignment
  // below destroys it.
  WriteBehind::drain();
  c.store = std::move(store);
  c.behind = WriteBehind::enabled();
  c.values.clear();
  if (c.behind)
    for (auto& [key, value] : c.store->entries()) c.values.emplace(std::move(key), value);
}

Current& opened() {
  Current& c = current();
  if (!c.store) adopt(PrefsStore::openIn(dataDir()));
  return c;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file, std::chrono::milliseconds lockWait)
    : db_(std::make_unique<detail::SqliteDb>(std::move(file), "prefs", kSchema, "settings", lockWait)) {
  reload();
}

// Last chance to save: the patient write waits the full lock time, and changes that still fail are
// listed in the log. A pending delete-all counts as one change, so with two later sets the count
// is 3.
PrefsStore::~PrefsStore() {
  if (unsaved_.empty() && !clearAll_) return;
  if (write(true)) return;
  std::string lost;
  if (clearAll_) lost = "(all keys deleted)";
  for (const auto& [key, value] : unsaved_) {
    if (!lost.empty()) lost += ", ";
    lost += value ? key + "=" + std::to_string(*value) : key + " deleted";
  }
  rf::log::error("settings database {}: {} change(s) could not be saved: {}", file().string(),
                 unsaved_.size() + (clearAll_ ? 1 : 0), lost);
}

std::unique_ptr<PrefsStore> PrefsStore::openIn(const std::filesystem::path& dir) {
  return std::make_unique<PrefsStore>(dir / kFileName);
}

void PrefsStore::reload() {
  std::map<std::string, std::int64_t, std::less<>> fresh;
  const std::size_t asideBefore = db_->movedAside().size();
  auto& st = db_->statement("SELECT key, value FROM prefs");
  // run() binds again on a retry, so clearing here drops rows collected by the failed attempt.
  const bool read = db_->run(
      st, [&](sqlite3_stmt*) { fresh.clear(); },
      [&](sqlite3_stmt* s) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        fresh[k ? k : ""] = sqlite3_column_int64(s, 1);
      });
  // run() can succeed on the empty replacement of a damaged file. Without this check that empty
  // result would overwrite values_.
  if (db_->movedAside().size() != asideBefore) {
    keepAllUnsaved();  // reading found the file damaged; it was replaced by an empty one
    return;
  }
  // Recorded even when the read failed, so sync() does not reload again until the connection is
  // replaced.
  seenGeneration_ = db_->generation();
  seenMovedAside_ = db_->movedAside().size();
  if (!read) return;  // what we hold (unsaved changes included) beats nothing
  // Pending changes are laid over the file's rows: with a=1, b=2 in the file, a=5 unsaved and b
  // deleted, the result is a=5 alone.
  if (clearAll_) fresh.clear();
  for (const auto& [key, value] : unsaved_) {
    if (value)
      fresh[key] = *value;
    else
      fresh.erase(key);
  }
  values_ = std::move(fresh);
}

void PrefsStore::keepAllUnsaved() {
  // Everything we know goes into the new file.
  unsaved_.clear();
  for (const auto& [key, value] : values_) unsaved_[key] = value;
  // The replacement starts empty, so neither a pending delete-all nor single pending deletions
  // have anything left to remove.
  clearAll_ = false;
  seenGeneration_ = db_->generation();
  seenMovedAside_ = db_->movedAside().size();
}

void PrefsStore::sync() {
  if (db_->generation() == seenGeneration_) return;
  // Tested before reload(), which would take the empty replacement's contents as the current
  // values.
  if (db_->movedAside().size() != seenMovedAside_) {
    keepAllUnsaved();  // the file was damaged and replaced by an empty one
    return;
  }
  reload();  // the file can be used again: its values, under the changes not yet saved
}

bool PrefsStore::write(bool patient) {
  sync();
  auto apply = [&] {
    // The delete runs before the upserts because unsaved_ then holds only changes made after
    // deleteAll(). Set a, delete all, set b leaves just b.
    if (clearAll_ && !db_->run(db_->statement("DELETE FROM prefs"), [](sqlite3_stmt*) {})) return false;
    auto& upsert = db_->statement(
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    auto& erase = db_->statement("DELETE FROM prefs WHERE key = ?1");
    for (const auto& [key, value] : unsaved_) {
      const bool ok = value ? db_->run(upsert,
                                       [&](sqlite3_stmt* s) {
                                         bindKey(s, key);
                                         sqlite3_bind_int64(s, 2, *value);
                                       })
                            : db_->run(erase, [&](sqlite3_stmt* s) { bindKey(s, key); });
      if (!ok) return false;
    }
    return true;
  };
  bool ok = db_->write(apply, patient);
  if (!ok && db_->movedAside().size() != seenMovedAside_) {
    // The write found the file damaged and a new one was started: fill it at once.
    sync();
    // apply reads unsaved_ by reference, so this second run sends the full set that sync() has
    // just put there.
    ok = db_->write(apply, patient);
  }
  sync();
  if (ok) {
    unsaved_.clear();
    clearAll_ = false;
  }
  return ok;
}

std::optional<std::int64_t> PrefsStore::find(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool PrefsStore::has(std::string_view key) { return find(key).has_value(); }

std::int64_t PrefsStore::get(std::string_view key, std::int64_t fallback) {
  return find(key).value_or(fallback);
}

// Returns true even if the write fails, because the change stays in unsaved_ for a later one.
// During a hold nothing is written here, and setting a key to 1, 2 and 3 leaves only the 3 to
// save.
bool PrefsStore::set(std::string_view key, std::int64_t value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
  unsaved_.insert_or_assign(std::string(key), value);
  if (holds_ == 0) write(false);
  return true;
}

bool PrefsStore::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  // Recorded even when values_ lacks the key: the file may still hold it if an earlier read
  // failed.
  unsaved_.insert_or_assign(std::string(key), std::nullopt);
  if (holds_ == 0) write(false);
  return true;
}

bool PrefsStore::deleteAll() {
  values_.clear();
  // Older pending changes must go, or they would be written back after the table is emptied.
  unsaved_.clear();
  clearAll_ = true;
  if (holds_ == 0) write(false);
  return true;
}

void PrefsStore::release() {
  // Holds nest: going from 2 to 1 writes nothing, from 1 to 0 flushes, and a release at 0 is
  // ignored.
  if (holds_ > 0 && --holds_ == 0) flush();
}

bool PrefsStore::flush() { return (unsaved_.empty() && !clearAll_) || write(false); }

std::size_t PrefsStore::unsaved() const { return unsaved_.size() + (clearAll_ ? 1 : 0); }

std::vector<std::pair<std::string, std::int64_t>> PrefsStore::entries() {
  return {values_.begin(), values_.end()};
}

const std::filesystem::path& PrefsStore::file() const { return db_->file(); }
bool PrefsStore::inMemory() const { return db_->inMemory(); }
const std::vector<std::filesystem::path>& PrefsStore::movedAside() const { return db_->movedAside(); }

// ---- facade ----

PrefsStore& Prefs::store() {
  Current& c = opened();
  WriteBehind::drain();
  return *c.store;
}

PrefsStore& Prefs::open(const std::filesystem::path& dir) {
  WriteBehind::drain();
  current().store.reset();  // close first so a reopen of the same file is clean
  adopt(PrefsStore::openIn(dir));
  return *current().store;
}

PrefsStore& Prefs::use(std::unique_ptr<PrefsStore> store) {
  adopt(std::move(store));
  return Prefs::store();
}

void Prefs::close() {
  WriteBehind::drain();
  current().store.reset();
  current().values.clear();
}

// The hold is posted so that it takes effect in order with the queued changes and on the writer
// thread. The batch keeps a reference to the store, so the store must not be replaced or closed
// while a batch exists.
Prefs::Batch::Batch() : store_(*opened().store) {
  if (current().behind)
    WriteBehind::post([s = &store_] { s->hold(); });
  else
    store_.hold();
}

Prefs::Batch::~Batch() {
  if (current().behind)
    WriteBehind::post([s = &store_] { s->release(); });
  else
    store_.release();
}

int Prefs::getInt(std::string_view key, int fallback) {
  Current& c = opened();
  std::optional<std::int64_t> v;
  if (c.behind) {
    if (auto it = c.values.find(key); it != c.values.end()) v = it->second;
  } else {
    v = c.store->find(key);
  }
  if (!v) return fallback;
  // Stored values are 64-bit; 3000000000 comes back as INT_MAX instead of wrapping.
  return static_cast<int>(std::clamp<std::int64_t>(*v, INT_MIN, INT_MAX));
}

void Prefs::setInt(std::string_view key, int value) {
  Current& c = opened();
  if (!c.behind) {
    c.store->set(key, value);
    return;
  }
  // The copy is updated first, so a getInt() right after this sees the new value even if the
  // writer has not run yet.
  c.values.insert_or_assign(std::string(key), value);
  // The job owns a copy of the key because the caller's view may be gone by the time it runs.
  WriteBehind::post([s = c.store.get(), k = std::string(key), value] { s->set(k, value); });
}

bool Prefs::hasKey(std::string_view key) {
  Current& c = opened();
  return c.behind ? c.values.find(key) != c.values.end() : c.store->has(key);
}

void Prefs::deleteKey(std::string_view key) {
  Current& c = opened();
  if (!c.behind) {
    c.store->deleteKey(key);
    return;
  }
  if (auto it = c.values.find(key); it != c.values.end()) c.values.erase(it);
  WriteBehind::post([s = c.store.get(), k = std::string(key)] { s->deleteKey(k); });
}

void Prefs::deleteAll() {
  Current& c = opened();
  if (!c.behind) {
    c.store->deleteAll();
    return;
  }
  c.values.clear();
  WriteBehind::post([s = c.store.get()] { s->deleteAll(); });
}

bool Prefs::flush() {
  Current& c = opened();
  // Draining first moves queued changes into the store, so the result covers them too. The flush
  // writes even while a hold is active.
  WriteBehind::drain();
  return c.store->flush();
}

}  // namespace rf
