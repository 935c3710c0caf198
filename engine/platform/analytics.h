#pragma once
// The analytics platform: a dependency check, the app instance, a collection switch, a
// user property and named events with string or double parameters.
//
// The desktop form appends every event, and every user property change, to the local
// queue `analytics.sqlite` (event_store.h) under service "analytics"; the uploader
// (event_uploader.h) sends the queue on. Events are dropped while collection is off.
// The dependency check completes on the main thread (main_thread.h) at the next frame.
// Tests install a RecordingAnalytics. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_text.h"

namespace rf {

class EventStore;

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
                              UnavailablePermission, UnavailableUpdating, UnavailableUpdaterequired,
                              UnavailableOther };

struct AnalyticsParam {
  std::string name;
  json::Value value;  // a string or a double
};

class Analytics {
 public:
  static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

  virtual ~Analytics() = default;
  virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void createDefaultApp() = 0;
  virtual void setCollectionEnabled(bool on) = 0;
  virtual void setUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void logEvent(std::string_view name, const std::vector<AnalyticsParam>& params = {}) = 0;

  static Analytics& current();
  static void setCurrent(Analytics* a);  // not owned; nullptr = the desktop form
};

class DesktopAnalytics final : public Analytics {
 public:
  static constexpr const char* kService = "analytics";
  explicit DesktopAnalytics(std::filesystem::path dir = {});
  ~DesktopAnalytics() override;
  void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void createDefaultApp() override { appCreated_ = true; }
  void setCollectionEnabled(bool on) override { collecting_ = on; }
  void setUserProperty(std::string_view name, std::string_view value) override;
  void logEvent(std::string_view name, const std::vector<AnalyticsParam>& params = {}) override;

 private:
  void append(std::string_view name, std::string paramsJson);
  std::filesystem::path dir_;
  std::unique_ptr<EventStore> store_;  // made and used by the writer (EventStore::appendBehind)
  bool appCreated_ = false;
  bool collecting_ = false;
};

// Test double: the dependency check answers `status` when complete() is called (or at
// once when `answerAtOnce`); events and properties are kept in order.
class RecordingAnalytics final : public Analytics {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParam> params;
  };
  void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void createDefaultApp() override { ++appsCreated; }
  void setCollectionEnabled(bool on) override { collecting = on; }
  void setUserProperty(std::string_view name, std::string_view value) override {
    properties.emplace_back(std::string(name), std::string(value));
  }
  void logEvent(std::string_view name, const std::vector<AnalyticsParam>& params = {}) override {
    events.push_back({std::string(name), params});
  }
  // Completes the pending dependency checks with `status`.
  void complete();
  std::vector<std::string> names() const;

  DependencyStatus status = DependencyStatus::Available;
  bool answerAtOnce = true;
  int appsCreated = 0;
  bool collecting = false;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<Event> events;
  std::vector<std::function<void(DependencyStatus)>> pendingChecks;
};

// One paid impression, as the attribution service tracks it.
struct AdRevenueRecord {
  std::string source;
  double revenue = 0;
  std::string currency;
  std::string network;
  std::string unit;
};

// The attribution service. Desktop: appended to the queue under service "attribution".
class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void trackAdRevenue(const AdRevenueRecord& r) = 0;
  static Attribution& current();
  static void setCurrent(Attribution* a);
};

class DesktopAttribution final : public Attribution {
 public:
  static constexpr const char* kService = "attribution";
  explicit DesktopAttribution(std::filesystem::path dir = {});
  ~DesktopAttribution() override;
  void trackAdRevenue(const AdRevenueRecord& r) override;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<EventStore> store_;
};

class RecordingAttribution final : public Attribution {
 public:
  void trackAdRevenue(const AdRevenueRecord& r) override { records.push_back(r); }
  std::vector<AdRevenueRecord> records;
};

}  // namespace rf
