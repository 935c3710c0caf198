#pragma once
// Remote configuration: in-app defaults, a fetch, the last fetch's status and failure
// reason, activation of what was fetched, and values read as doubles.
//
// The desktop form fetches a flat JSON object ({"RateUs_Value": 20, ...}) from its
// source: an http:// address (worker thread; only the loopback address in tests) or
// "file:PATH". With no source configured it reads the bundled assets/config/remote_config.json,
// which holds the production values. A fetched value is used only after activate();
// until then, and for keys the fetched object lacks, get() answers the default.
// Every completion arrives on the main thread (main_thread.h). Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rf {

enum class FetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Invalid, Throttled, Error };

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  virtual void setDefaults(const std::map<std::string, std::int64_t>& defaults, std::function<void()> done) = 0;
  // `cacheExpirationSeconds` 0 always fetches.
  virtual void fetch(double cacheExpirationSeconds, std::function<void()> done) = 0;
  virtual FetchStatus lastFetchStatus() const = 0;
  virtual FetchFailureReason lastFailureReason() const = 0;
  virtual void activate(std::function<void()> done) = 0;
  virtual double getDouble(std::string_view key) const = 0;

  static RemoteConfig& current();
  static void setCurrent(RemoteConfig* r);  // not owned; nullptr = the desktop form
};

// Values kept by both forms: defaults, fetched and active.
class RemoteConfigValues : public RemoteConfig {
 public:
  void setDefaults(const std::map<std::string, std::int64_t>& defaults, std::function<void()> done) override;
  FetchStatus lastFetchStatus() const override { return status_; }
  FetchFailureReason lastFailureReason() const override { return reason_; }
  void activate(std::function<void()> done) override;
  double getDouble(std::string_view key) const override;

 protected:
  // Takes a fetched body: Success with its numbers, or Failure/Invalid.
  void takeBody(const std::string& body, const std::string& source);
  void fail(FetchFailureReason reason) {
    status_ = FetchStatus::Failure;
    reason_ = reason;
  }
  std::map<std::string, double, std::less<>> defaults_, fetched_, active_;
  FetchStatus status_ = FetchStatus::Pending;
  FetchFailureReason reason_ = FetchFailureReason::None;
};

class DesktopRemoteConfig final : public RemoteConfigValues {
 public:
  // Empty source: the deployment setting, else the bundled file. `offline` (or
  // DesktopReachability::networkDown()) fails every fetch with Error, whatever the
  // source, as a device without network would.
  explicit DesktopRemoteConfig(std::string source = {});
  ~DesktopRemoteConfig() override;
  void fetch(double cacheExpirationSeconds, std::function<void()> done) override;
  static void setOffline(bool offline);

 private:
  struct Worker;
  std::string source_;
  std::shared_ptr<Worker> worker_;
};

// Test double: fetch() answers with `body` (Success) or `failure` at once, or waits for
// completeFetch() when `answerAtOnce` is false. Completions are synchronous.
class ScriptedRemoteConfig final : public RemoteConfigValues {
 public:
  void fetch(double cacheExpirationSeconds, std::function<void()> done) override;
  void completeFetch();
  std::string body = "{}";
  FetchFailureReason failure = FetchFailureReason::None;  // None: the fetch succeeds
  bool answerAtOnce = true;
  double lastCacheExpiration = -1;
  int fetches = 0;

 private:
  std::function<void()> pending_;
};

}  // namespace rf
