/*
 * Turns analytics calls and paid ad impressions into JSON records appended to a local event queue,
 * each under its own service name. The writes are handed to a background writer, so the desktop
 * classes wait for it when they are destroyed. The recording form keeps dependency checks in a
 * list until they are completed.
 */
#include "engine/platform/analytics.h"

#include "engine/io/paths.h"
#include "engine/platform/event_store.h"
#include "engine/platform/main_thread.h"
#include "engine/io/write_behind.h"

namespace rf {
namespace {
Analytics* g_analytics = nullptr;
Attribution* g_attribution = nullptr;

json::Members members(const std::vector<AnalyticsParam>& params) {
  json::Members m;
  for (const auto& p : params) m.emplace_back(p.name, p.value);
  return m;
}
}  // namespace

DesktopAnalytics::DesktopAnalytics(std::filesystem::path dir) : dir_(std::move(dir)) {}
// The writer uses store_, so queued writes must finish before the member is destroyed.
DesktopAnalytics::~DesktopAnalytics() { WriteBehind::drain(); }

void DesktopAnalytics::append(std::string_view name, std::string paramsJson) {
  // With no directory given, dataDir() is asked at each append rather than once at construction.
  EventStore::appendBehind(store_, dir_.empty() ? dataDir() : dir_, kService, std::string(name),
                           std::move(paramsJson));
}

void DesktopAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
  // Nothing to install on a desktop; the answer still arrives the way a real check's does.
  MainThread::attachCurrent();
  MainThread::post([done = std::move(done)] { done(DependencyStatus::Available); });
}

void DesktopAnalytics::setUserProperty(std::string_view name, std::string_view value) {
  if (!collecting_) return;
  append("user_property", json::object({{"name", std::string(name)}, {"value", std::string(value)}}));
}

void DesktopAnalytics::logEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
  // Collection starts off, so events logged before setCollectionEnabled(true) are lost, not held
  // back.
  if (!collecting_) return;
  append(name, json::object(members(params)));
}

Analytics& Analytics::current() {
  if (g_analytics) return *g_analytics;
  static DesktopAnalytics desktop;
  return desktop;
}
void Analytics::setCurrent(Analytics* a) { g_analytics = a; }

void RecordingAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
  pendingChecks.push_back(std::move(done));
  if (answerAtOnce) complete();
}

void RecordingAnalytics::complete() {
  // The list is moved out first, so a callback that asks for another check adds to a fresh list
  // instead of the one being walked. With answerAtOnce that new check is completed in a nested
  // call.
  auto checks = std::move(pendingChecks);
  pendingChecks.clear();
  for (auto& c : checks) c(status);
}

std::vector<std::string> RecordingAnalytics::names() const {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.name);
  return out;
}

DesktopAttribution::DesktopAttribution(std::filesystem::path dir) : dir_(std::move(dir)) {}
DesktopAttribution::~DesktopAttribution() { WriteBehind::drain(); }

void DesktopAttribution::trackAdRevenue(const AdRevenueRecord& r) {
  // No collection switch applies here: every record passed in is queued.
  EventStore::appendBehind(store_, dir_.empty() ? dataDir() : dir_, kService, "ad_revenue",
                           json::object({{"source", r.source},
                                         {"revenue", r.revenue},
                                         {"currency", r.currency},
                                         {"network", r.network},
                                         {"unit", r.unit}}));
}

Attribution& Attribution::current() {
  if (g_attribution) return *g_attribution;
  static DesktopAttribution desktop;
  return desktop;
}
void Attribution::setCurrent(Attribution* a) { g_attribution = a; }

}  // namespace rf
