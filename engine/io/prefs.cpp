#include "engine/io/prefs.h"

#include <algorithm>
#include <climits>

#include "engine/io/detail/sqlite_db.h"
#include "engine/io/paths.h"

namespace rf {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

void bindKey(sqlite3_stmt* st, std::string_view key) {
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

std::unique_ptr<PrefsStore>& currentStore() {
  static std::unique_ptr<PrefsStore> s;
  return s;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file)
    : db_(std::make_unique<detail::SqliteDb>(std::move(file), kSchema, "settings")) {}

PrefsStore::~PrefsStore() = default;

std::unique_ptr<PrefsStore> PrefsStore::openIn(const std::filesystem::path& dir) {
  return std::make_unique<PrefsStore>(dir / kFileName);
}

std::optional<std::int64_t> PrefsStore::find(std::string_view key) {
  std::optional<std::int64_t> out;
  auto& st = db_->statement("SELECT value FROM prefs WHERE key = ?1");
  db_->run(
      st, [&](sqlite3_stmt* s) { bindKey(s, key); },
      [&](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); });
  return out;
}

bool PrefsStore::has(std::string_view key) { return find(key).has_value(); }

std::int64_t PrefsStore::get(std::string_view key, std::int64_t fallback) {
  return find(key).value_or(fallback);
}

bool PrefsStore::set(std::string_view key, std::int64_t value) {
  auto& st = db_->statement(
      "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  return db_->run(st, [&](sqlite3_stmt* s) {
    bindKey(s, key);
    sqlite3_bind_int64(s, 2, value);
  });
}

bool PrefsStore::deleteKey(std::string_view key) {
  auto& st = db_->statement("DELETE FROM prefs WHERE key = ?1");
  return db_->run(st, [&](sqlite3_stmt* s) { bindKey(s, key); });
}

bool PrefsStore::deleteAll() {
  auto& st = db_->statement("DELETE FROM prefs");
  return db_->run(st, [](sqlite3_stmt*) {});
}

std::vector<std::pair<std::string, std::int64_t>> PrefsStore::entries() {
  std::vector<std::pair<std::string, std::int64_t>> out;
  auto& st = db_->statement("SELECT key, value FROM prefs ORDER BY key");
  db_->run(
      st, [&](sqlite3_stmt*) { out.clear(); },
      [&](sqlite3_stmt* s) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out.emplace_back(k ? k : "", sqlite3_column_int64(s, 1));
      });
  return out;
}

const std::filesystem::path& PrefsStore::file() const { return db_->file(); }
bool PrefsStore::inMemory() const { return db_->inMemory(); }
const std::vector<std::filesystem::path>& PrefsStore::movedAside() const { return db_->movedAside(); }

// ---- facade ----

PrefsStore& Prefs::store() {
  auto& s = currentStore();
  if (!s) s = PrefsStore::openIn(dataDir());
  return *s;
}

PrefsStore& Prefs::open(const std::filesystem::path& dir) {
  currentStore().reset();  // close first so a reopen of the same file is clean
  currentStore() = PrefsStore::openIn(dir);
  return *currentStore();
}

PrefsStore& Prefs::use(std::unique_ptr<PrefsStore> store) {
  currentStore() = std::move(store);
  return Prefs::store();
}

void Prefs::close() { currentStore().reset(); }

int Prefs::getInt(std::string_view key, int fallback) {
  auto v = store().find(key);
  if (!v) return fallback;
  return static_cast<int>(std::clamp<std::int64_t>(*v, INT_MIN, INT_MAX));
}

void Prefs::setInt(std::string_view key, int value) { store().set(key, value); }
bool Prefs::hasKey(std::string_view key) { return store().has(key); }
void Prefs::deleteKey(std::string_view key) { store().deleteKey(key); }
void Prefs::deleteAll() { store().deleteAll(); }

}  // namespace rf
