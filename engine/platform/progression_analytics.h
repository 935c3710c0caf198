#pragma once
// Progression analytics: level start / complete / fail events, ad events and design
// events, as a progression-analytics client reports them.
//
// The desktop form appends each event to the local queue `analytics.sqlite`
// (engine/platform/event_store.h) under service "progression": name = the progression
// name ("Start_Level_3"), params = {"status":"Start"}; an ad event is named "ad" with
// {"action","type","sdk","placement"}; a design event is named by its event id. The queue is opened on the data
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
enum class AdAction { Show, FailedShow, Clicked, RewardReceived, Request, Loaded };
enum class AdType { Interstitial, RewardedVideo, Banner, AppOpen };
const char* adActionName(AdAction a);  // "Show", "FailedShow", ...
const char* adTypeName(AdType t);      // "Interstitial", ...

class ProgressionAnalytics {
 public:
  virtual ~ProgressionAnalytics() = default;
  virtual void progressionEvent(ProgressionStatus status, std::string_view progression) = 0;
  virtual void adEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) {}
  virtual void designEvent(std::string_view eventId) {}
  // Starts the client (the advertisement front does it on its first frame).
  virtual void initialize() {}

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
  void adEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) override;
  void designEvent(std::string_view eventId) override;

 private:
  void append(std::string_view name, std::string paramsJson);
  std::filesystem::path dir_;
  std::unique_ptr<EventStore> store_;  // made and used by the writer (EventStore::appendBehind)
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
  struct Ad {
    AdAction action;
    AdType type;
    std::string sdk, placement;
  };
  void adEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) override {
    ads.push_back({action, type, std::string(sdkName), std::string(placement)});
  }
  void designEvent(std::string_view eventId) override { designs.emplace_back(eventId); }
  void initialize() override { ++initialized; }
  std::vector<Event> events;
  std::vector<Ad> ads;
  std::vector<std::string> designs;
  int initialized = 0;
};

}  // namespace rf
