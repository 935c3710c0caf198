#pragma once
// The local queue of outgoing analytics events, as a real client keeps them before
// upload: `analytics.sqlite`, table
// events(id INTEGER PRIMARY KEY, service TEXT, name TEXT, params TEXT, at REAL).
// `params` is JSON text, `at` seconds since the Unix epoch (wall clock).
// Same durability and recovery rules as the settings store (engine/io/prefs.h): every
// append is written through; a damaged file is moved aside and a new one started.
// Main thread only.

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
  static constexpr const char* kFileName = "analytics.sqlite";

  explicit EventStore(std::filesystem::path file);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  // `dir`/analytics.sqlite.
  static std::unique_ptr<EventStore> openIn(const std::filesystem::path& dir);

  // Appends one event and returns its id (ids grow). `paramsJson` must be valid JSON
  // ("{}" for none); malformed JSON is refused with a logged warning and 0 is returned,
  // as is a failed write. `at` defaults to now.
  std::int64_t append(std::string_view service, std::string_view name, std::string_view paramsJson,
                      std::optional<double> at = std::nullopt);

  // Oldest first; an empty `service` means every service.
  std::vector<StoredEvent> pending(std::string_view service = {},
                                   std::size_t limit = std::numeric_limits<std::size_t>::max());
  std::int64_t count(std::string_view service = {});
  // Drops the events with id <= `lastId` (of `service`, or all): after an upload.
  bool removeThrough(std::int64_t lastId, std::string_view service = {});

  const std::filesystem::path& file() const;
  bool inMemory() const;

 private:
  std::unique_ptr<detail::SqliteDb> db_;
};

}  // namespace rf
