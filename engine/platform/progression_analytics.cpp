/*
 * Turns progression, ad and design events into a name and a JSON text, and queues them for the
 * local event store. The three event methods all go through append, which passes the work to
 * EventStore::appendBehind. The store is shared with that writer, so the destructor waits for
 * pending work.
 */
#include "engine/platform/progression_analytics.h"

#include <fmt/format.h>

#include "engine/io/paths.h"
#include "engine/io/write_behind.h"
#include "engine/platform/event_store.h"
#include "engine/platform/json_text.h"

namespace rf {
namespace {

ProgressionAnalytics* g_installed = nullptr;
}  // namespace

const char* progressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  // Reached only for a value outside the enumerators, for instance one cast from an integer.
  return "Start";
}

DesktopProgressionAnalytics::DesktopProgressionAnalytics(std::filesystem::path dir) : dir_(std::move(dir)) {}
// The drain runs before the members are destroyed, because queued writes may still need store_.
DesktopProgressionAnalytics::~DesktopProgressionAnalytics() { WriteBehind::drain(); }

void DesktopProgressionAnalytics::append(std::string_view name, std::string paramsJson) {
  // An empty dir_ is resolved at each call, not in the constructor, so the service can be made
  // before the data folder is settled.
  EventStore::appendBehind(store_, dir_.empty() ? dataDir() : dir_, kService, std::string(name),
                           std::move(paramsJson));
}

const char* adActionName(AdAction a) {
  switch (a) {
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::Clicked: return "Clicked";
    case AdAction::RewardReceived: return "RewardReceived";
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
  }
  return "Show";
}

const char* adTypeName(AdType t) {
  switch (t) {
    case AdType::Interstitial: return "Interstitial";
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Banner: return "Banner";
    case AdType::AppOpen: return "AppOpen";
  }
  return "Interstitial";
}

void DesktopProgressionAnalytics::adEvent(AdAction action, AdType type, std::string_view sdkName,
                                          std::string_view placement) {
  // The explicit strings are needed because a string_view does not convert by itself to the string
  // held in json::Value.
  append("ad", json::object({{"action", std::string(adActionName(action))},
                             {"type", std::string(adTypeName(type))},
                             {"sdk", std::string(sdkName)},
                             {"placement", std::string(placement)}}));
}

// This text is not a format string, so the braces stay as they are and form an empty object.
void DesktopProgressionAnalytics::designEvent(std::string_view eventId) { append(eventId, "{}"); }

void DesktopProgressionAnalytics::progressionEvent(ProgressionStatus status, std::string_view progression) {
  // Doubled braces come out as single ones, so Start gives {"status":"Start"}. The progression
  // becomes the event's name and is not repeated in the parameters.
  append(progression, fmt::format("{{\"status\":{}}}", json::quote(progressionStatusName(status))));
}

ProgressionAnalytics& ProgressionAnalytics::current() {
  if (g_installed) return *g_installed;
  // Built on the first call that finds nothing installed, then kept until the program exits.
  static DesktopProgressionAnalytics desktop;
  return desktop;
}

void ProgressionAnalytics::setCurrent(ProgressionAnalytics* p) { g_installed = p; }

}  // namespace rf
