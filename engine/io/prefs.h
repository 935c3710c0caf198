#pragma once
// Stored settings: integer values by string key, kept in a SQLite database
// (`prefs.sqlite`, table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)).
//
// Every set is written through at once (WAL journal): a value set survives the process
// ending at any moment after the call returns. Another process may use the same file at
// the same time: writes wait for its lock instead of failing. A file that is not a
// readable database is moved aside (renamed `prefs.sqlite.corrupt-YYYYMMDD-HHMMSS`) with
// a logged warning and an empty store is started; if the folder cannot be written at
// all, values are kept in memory for the run. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rf {

namespace detail {
class SqliteDb;
}

// One settings database. The game uses the Prefs facade below; tests and tools may open
// their own.
class PrefsStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (creating it and its folder when missing) the database at `file`.
  explicit PrefsStore(std::filesystem::path file);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // `dir`/prefs.sqlite.
  static std::unique_ptr<PrefsStore> openIn(const std::filesystem::path& dir);

  bool has(std::string_view key);
  std::optional<std::int64_t> find(std::string_view key);
  std::int64_t get(std::string_view key, std::int64_t fallback);
  // These return false when the write could not be made (already logged).
  bool set(std::string_view key, std::int64_t value);
  bool deleteKey(std::string_view key);
  bool deleteAll();
  // Every entry, ordered by key.
  std::vector<std::pair<std::string, std::int64_t>> entries();

  const std::filesystem::path& file() const;
  bool inMemory() const;  // true when the file could not be used
  // Damaged files this store renamed aside while opening or running.
  const std::vector<std::filesystem::path>& movedAside() const;

 private:
  std::unique_ptr<detail::SqliteDb> db_;
};

// The settings the game reads and writes, over the current store. The app opens it on
// the data folder at start-up (open(dataDir())); if nothing was opened, the first call
// opens dataDir()/prefs.sqlite. Values outside the int range read back clamped.
class Prefs {
 public:
  static int getInt(std::string_view key, int fallback = 0);
  static void setInt(std::string_view key, int value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();

  // Replaces the current store by `dir`/prefs.sqlite.
  static PrefsStore& open(const std::filesystem::path& dir);
  // Replaces the current store by one the caller made (tests).
  static PrefsStore& use(std::unique_ptr<PrefsStore> store);
  // Closes the current store; the next call reopens on dataDir().
  static void close();
  static PrefsStore& store();
};

}  // namespace rf
