#pragma once
// The local queue of outgoing analytics events, as a real client keeps them before
// upload: `analytics.sqlite`, table
// events(id INTEGER PRIMARY KEY, service TEXT, name TEXT, params TEXT, at REAL).
// `params` is JSON text, `at` seconds since the Unix epoch (wall clock).
// Same durability and fault rules as the settings store (engine/io/prefs.h): every
// append is written through; a damaged file is moved aside and a new one started; an
// event that cannot be written (full disk, read-only file, a lock held too long) is kept
// in memory, seen by pending() and count(), and written with the next append, flush() or
// when the store closes. An `events` of the wrong shape (a view, other columns) is
// reported and the file left alone; events then stay in memory for the run.
// One thread at a time: the analytics fronts' stores live on the writer thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

namespace detail {
class SqliteDb;
}

struct StoredEvent {
  std::int64_t id = 0;
  std::string service;
  std::string name;
  std::string params;  // JSON text, minified
  double at = 0;
};

class EventStore {
 public:
  // Appends to `store` (opened on `dir` at the first event) through the writer thread
  // (engine/io/write_behind.h): the analytics fronts log this way, so an event costs a
  // frame no SQLite work. `at` is taken now. The owner of `store` drains the writer
  // before it destroys the store.
  static void appendBehind(std::unique_ptr<EventStore>& store, std::filesystem::path dir, std::string service,
                           std::string name, std::string paramsJson);

  static constexpr const char* kFileName = "analytics.sqlite";

  // How long a write waits for another process's lock before going on from memory.
  static constexpr std::chrono::milliseconds kLockWait{2000};

  explicit EventStore(std::filesystem::path file, std::chrono::milliseconds lockWait = kLockWait);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  // `dir`/analytics.sqlite.
  static std::unique_ptr<EventStore> openIn(const std::filesystem::path& dir);

  // Appends one event and returns its id (ids grow). `paramsJson` must be valid JSON
  // ("{}" for none); malformed JSON is refused with a logged warning and 0 is returned.
  // An event kept in memory gets its id now and keeps it when it is written later,
  // unless another process has taken that id meanwhile. `at` defaults to now.
  std::int64_t append(std::string_view service, std::string_view name, std::string_view paramsJson,
                      std::optional<double> at = std::nullopt);

  // Oldest first; an empty `service` means every service.
  std::vector<StoredEvent> pending(std::string_view service = {},
                                   std::size_t limit = std::numeric_limits<std::size_t>::max());
  std::int64_t count(std::string_view service = {});
  // Drops the events with id <= `lastId` (of `service`, or all): after an upload. False
  // when the file could not be changed now (those in memory are dropped all the same).
  bool removeThrough(std::int64_t lastId, std::string_view service = {});
  // Tries again to write the events kept in memory; true when none is left unsaved.
  bool flush();
  // Events kept in memory that are not in the file yet.
  std::size_t unsaved() const { return unsaved_.size(); }

  const std::filesystem::path& file() const;
  bool inMemory() const;

 private:
  bool write(bool patient);

  std::unique_ptr<detail::SqliteDb> db_;
  std::vector<StoredEvent> unsaved_;
  std::int64_t lastId_ = 0;       // the largest id handed out or seen
  std::int64_t lastWritten_ = 0;  // the file's id of the newest event written
};

}  // namespace rf
