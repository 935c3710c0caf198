/*
 * Keeps three maps of numbers: the defaults, what the last good fetch brought, and what is active.
 * A fetch ends in takeBody() or fail(), which set status and reason; activate() then copies the
 * fetched map over the active one, and getDouble() looks in the active map before the defaults.
 * The desktop form reads a file within the call, or sends an HTTP request from a detached thread
 * that posts its result back and leaves the maps alone.
 */
#include "engine/platform/remote_config.h"


#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/paths.h"
#include "engine/platform/deployment.h"
#include "engine/platform/http_client.h"
#include "engine/platform/http_url.h"
#include "engine/platform/json_text.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/reachability.h"

namespace rf {
namespace {
RemoteConfig* g_installed = nullptr;
std::atomic<bool> g_offline{false};
}  // namespace

void RemoteConfigValues::setDefaults(const std::map<std::string, std::int64_t>& defaults, std::function<void()> done) {
  // Merges into the defaults already set: a repeated key is overwritten, the others stay.
  for (const auto& [k, v] : defaults) defaults_[k] = static_cast<double>(v);
  if (done) done();
}

void RemoteConfigValues::activate(std::function<void()> done) {
  // Replaces the whole map, so a key the latest body lacks falls back to its default. After a
  // failure, or while a fetch is pending, the active values stay as they were; done runs either
  // way.
  if (status_ == FetchStatus::Success) active_ = fetched_;
  if (done) done();
}

double RemoteConfigValues::getDouble(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return 0;
}

void RemoteConfigValues::takeBody(const std::string& body, const std::string& source) {
  std::string error;
  auto doc = json::parse(body, error);
  if (!doc || doc->kind != json::Node::Kind::Object) {
    log::warn("remote config from {}: {}", source, doc ? "expected an object of key: number" : error);
    fail(FetchFailureReason::Invalid);
    return;
  }
  // Cleared only once the body has proved to be an object, so a malformed body leaves the earlier
  // fetched set in place. A bad value costs just its own key: {"a": 1, "b": {}} ends as Success
  // with a alone.
  fetched_.clear();
  for (const auto& [k, v] : doc->members) {
    if (auto d = v.asDouble())
      fetched_[k] = *d;
    else
      log::warn("remote config from {}: {}: not a number, left out", source, k);
  }
  status_ = FetchStatus::Success;
  reason_ = FetchFailureReason::None;
}

void ScriptedRemoteConfig::fetch(double cacheExpirationSeconds, std::function<void()> done) {
  ++fetches;
  lastCacheExpiration = cacheExpirationSeconds;
  // Stored before answering, because completeFetch() takes the callback from here.
  pending_ = std::move(done);
  if (answerAtOnce) completeFetch();
}

void ScriptedRemoteConfig::completeFetch() {
  if (failure == FetchFailureReason::None)
    takeBody(body, "the test");
  else
    fail(failure);
  // Moved into a local first, so the callback may itself call fetch() and fill pending_ again
  // without overwriting the function that is running.
  if (auto done = std::move(pending_)) done();
}

// Shared with a fetch in flight, so a config destroyed meanwhile is not written to.
struct DesktopRemoteConfig::Worker {
  std::atomic<bool> alive{true};
};

DesktopRemoteConfig::DesktopRemoteConfig(std::string source) : source_(std::move(source)), worker_(std::make_shared<Worker>()) {}
DesktopRemoteConfig::~DesktopRemoteConfig() { worker_->alive = false; }

void DesktopRemoteConfig::setOffline(bool offline) { g_offline = offline; }

void DesktopRemoteConfig::fetch(double, std::function<void()> done) {
  MainThread::attachCurrent();
  status_ = FetchStatus::Pending;
  std::string source = source_.empty() ? DeploymentSettings::current().configUrl : source_;
  if (source.empty()) source = "file:" + (assetRoot() / "config/remote_config.json").string();

  // Offline the bundled file fails as the server behind it would.
  if (g_offline || DesktopReachability::networkDown()) {
    fail(FetchFailureReason::Error);
    MainThread::post(std::move(done));
    return;
  }
  if (source.rfind("file:", 0) == 0) {
    const std::string path = source.substr(5);
    std::ifstream in(path);
    std::stringstream ss;
    // Inserting an empty buffer sets the stream's fail bit, so an empty file takes the else branch
    // and ends as Error, not Invalid.
    if (in && (ss << in.rdbuf())) {
      takeBody(ss.str(), path);
    } else {
      log::warn("remote config: cannot read {}", path);
      fail(FetchFailureReason::Error);
    }
    MainThread::post(std::move(done));
    return;
  }
  std::string error;
  auto url = parseHttpUrl(source, error);
  if (!url) {
    log::warn("remote config source: {}", error);
    fail(FetchFailureReason::Invalid);
    MainThread::post(std::move(done));
    return;
  }
  // The thread is detached, so the destructor does not wait for it. It works on its own copies of
  // the URL and callback, and passes `this` along without dereferencing it.
  std::thread([this, worker = worker_, u = *url, done = std::move(done)]() mutable {
    HttpRequest get;
    get.path = u.path.empty() ? "/config" : u.path;
    std::string error;
    auto res = httpSend(u, get, error);
    std::string body = res && res->status == 200 ? res->body : std::string();
    const bool ok = res && res->status == 200;
    MainThread::post([this, worker, ok, body = std::move(body), origin = u.origin(), done = std::move(done)] {
      // Tested before `this` is touched. If the config is gone the result is dropped, and done is
      // not called either.
      if (!worker->alive) return;
      if (ok)
        takeBody(body, origin);
      else
        fail(FetchFailureReason::Error);
      if (done) done();
    });
  }).detach();
}

RemoteConfig& RemoteConfig::current() {
  if (g_installed) return *g_installed;
  static DesktopRemoteConfig desktop;
  return desktop;
}
void RemoteConfig::setCurrent(RemoteConfig* r) { g_installed = r; }

}  // namespace rf
