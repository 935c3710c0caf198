#pragma once
// Stored settings: integer values by string key, kept in a SQLite database
// (`prefs.sqlite`, table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)).
//
// The values are read once when the store opens and kept in memory; reads always see the
// latest value set (another process's later sets are seen once the store is opened
// again). Every set is written through at once (WAL journal): a value set
// survives the process ending at any moment after the call returns. Sets made while a
// batch is held (hold()/release(), Prefs::Batch) are written together in one
// transaction when the last hold is released, and survive from then on. Another process may
// use the same file at the same time: a write waits for its lock, for `lockWait` at
// most. A write that cannot be made (full disk, read-only file or folder, a lock held
// longer than that) is logged once, kept in memory and made again with the next write,
// with flush() and when the store closes. A damaged file (not a database, or one that
// fails its integrity check) is moved aside (renamed
// `prefs.sqlite.corrupt-YYYYMMDD-HHMMSS`) with a logged warning and an empty store is
// started; a sound file is never moved: if it cannot be opened for writing its values
// are read from it and the run goes on from memory. Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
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

  // How long a write waits for another process's lock before going on from memory.
  static constexpr std::chrono::milliseconds kLockWait{2000};

  // Opens (creating it and its folder when missing) the database at `file`.
  explicit PrefsStore(std::filesystem::path file, std::chrono::milliseconds lockWait = kLockWait);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // `dir`/prefs.sqlite.
  static std::unique_ptr<PrefsStore> openIn(const std::filesystem::path& dir);

  bool has(std::string_view key);
  std::optional<std::int64_t> find(std::string_view key);
  std::int64_t get(std::string_view key, std::int64_t fallback);
  // These return true once the change is kept: on disk, or in memory until the file can
  // be written (see unsaved()).
  bool set(std::string_view key, std::int64_t value);
  bool deleteKey(std::string_view key);
  bool deleteAll();
  // Tries again to write what is kept in memory; true when nothing is left unsaved.
  bool flush();
  // Holds writes back until the matching release(): the sets meanwhile cost one
  // transaction (a handful of system calls) instead of one each. Holds nest.
  void hold() { ++holds_; }
  void release();
  // Changes kept in memory that are not in the file yet.
  std::size_t unsaved() const;
  // Every entry, ordered by key.
  std::vector<std::pair<std::string, std::int64_t>> entries();

  const std::filesystem::path& file() const;
  bool inMemory() const;  // true while the file cannot be used at all (values from a copy)
  // Damaged files this store renamed aside while opening or running.
  const std::vector<std::filesystem::path>& movedAside() const;

 private:
  bool write(bool patient);
  void sync();    // reads the file again after the connection changed
  void reload();  // the file's values under the unsaved changes
  void keepAllUnsaved();

  std::unique_ptr<detail::SqliteDb> db_;
  std::map<std::string, std::int64_t, std::less<>> values_;
  // Unsaved changes by key: a value to set, or none to delete; clearAll_ empties the
  // table before they are applied.
  std::map<std::string, std::optional<std::int64_t>, std::less<>> unsaved_;
  bool clearAll_ = false;
  std::uint64_t seenGeneration_ = 0;
  std::size_t seenMovedAside_ = 0;
  int holds_ = 0;
};

// The settings the game reads and writes, over the current store. The app opens it on
// the data folder at start-up (open(dataDir())); if nothing was opened, the first call
// opens dataDir()/prefs.sqlite. Values outside the int range read back clamped.
// A store opened while WriteBehind is on (engine/io/write_behind.h; the app turns it
// on) takes its writes on the writer thread, in order, and the facade answers reads
// from memory at once: a set is in the file a fraction of a millisecond after the call,
// and flush(), close(), open() and store() wait for it. Change such a store through the
// facade only (store() is for looking at it).
class Prefs {
 public:
  // Sets made while one lives go to the file together when it ends (PrefsStore::hold).
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefsStore& store_;
  };

  static int getInt(std::string_view key, int fallback = 0);
  static void setInt(std::string_view key, int value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();
  // Tries again to save changes a full disk or a lock kept in memory.
  static bool flush();

  // Replaces the current store by `dir`/prefs.sqlite.
  static PrefsStore& open(const std::filesystem::path& dir);
  // Replaces the current store by one the caller made (tests).
  static PrefsStore& use(std::unique_ptr<PrefsStore> store);
  // Closes the current store; the next call reopens on dataDir().
  static void close();
  static PrefsStore& store();
};

}  // namespace rf
