#pragma once
// Progression analytics: level start / complete / fail events, as a progression-analytics
// client reports them.
//
// The desktop form appends each event to the local queue `analytics.sqlite`
// (engine/platform/event_store.h) under service "progression": name = the progression
// name ("Start_Level_3"), params = {"status":"Start"}. The queue is opened on the data
// folder at the first event. Tests install a RecordingProgressionAnalytics. Main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class EventStore;

enum class ProgressionStatus { Start, Complete, Fail };
const char* progressionStatusName(ProgressionStatus s);  // "Start", "Complete", "Fail"

class ProgressionAnalytics {
 public:
  virtual ~ProgressionAnalytics() = default;
  virtual void progressionEvent(ProgressionStatus status, std::string_view progression) = 0;

  // The installed service; the desktop form (on dataDir()) when none was installed.
  static ProgressionAnalytics& current();
  // Installs a service (not owned; must outlive its use). nullptr = the desktop form.
  static void setCurrent(ProgressionAnalytics* p);
};

class DesktopProgressionAnalytics final : public ProgressionAnalytics {
 public:
  static constexpr const char* kService = "progression";

  // Empty dir: the data folder at the time of the first event.
  explicit DesktopProgressionAnalytics(std::filesystem::path dir = {});
  ~DesktopProgressionAnalytics() override;
  void progressionEvent(ProgressionStatus status, std::string_view progression) override;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<EventStore> store_;
};

// Test double: keeps every event in order.
class RecordingProgressionAnalytics final : public ProgressionAnalytics {
 public:
  struct Event {
    ProgressionStatus status;
    std::string progression;
  };
  void progressionEvent(ProgressionStatus status, std::string_view progression) override {
    events.push_back({status, std::string(progression)});
  }
  std::vector<Event> events;
};

}  // namespace rf
