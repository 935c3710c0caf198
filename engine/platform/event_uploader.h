#pragma once
// Sends the analytics queue (`analytics.sqlite`) to a collector in batches.
//
// A worker thread with its own connection to the queue POSTs the oldest events to
// `<url>/collect` as {"client":C,"events":[{"id","service","name","params","at"}...]}
// and deletes them only once the collector answers {"ack":LAST_ID} with 200. A batch
// whose answer never came (the collector down, the process killed) is sent again; the
// collector keeps one copy per (client, id, at), so an event arrives exactly once
// however often it was sent. C is a random id kept in `analytics-client` beside the
// queue. While the collector cannot be reached, or the device is offline
// (DesktopReachability::networkDown()), the worker waits 0.5 s, then doubles the wait
// up to 30 s; a good answer resets it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/system.h"

namespace rf {

class EventUploader {
 public:
  struct Options {
    std::size_t batch = 50;
    std::chrono::milliseconds firstBackoff{500};
    std::chrono::milliseconds maxBackoff{30000};
    std::chrono::milliseconds idlePoll{1000};  // how often an empty queue is looked at
  };

  // `url` must be an http:// address (http_url.h); a bad one is logged and nothing runs.
  EventUploader(std::filesystem::path dataDir, std::string url, Options options);
  EventUploader(std::filesystem::path dataDir, std::string url) : EventUploader(std::move(dataDir), std::move(url), Options{}) {}
  ~EventUploader();  // stops the worker (an unanswered batch stays queued)

  bool running() const { return worker_.joinable(); }
  // Wakes the worker now (an event was queued).
  void poke();
  // Events the collector acknowledged since start.
  long acknowledged() const { return acked_.load(); }
  // Uploads until the queue is empty or `timeout` passes, on the calling thread's
  // behalf (the worker does the work). True when the queue was emptied.
  bool drain(std::chrono::milliseconds timeout);

  static std::string clientId(const std::filesystem::path& dataDir);

 private:
  void run();
  std::filesystem::path dir_;
  std::string url_;
  Options opt_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool poked_ = false;
  std::atomic<long> acked_{0};
  std::atomic<bool> empty_{false};
};

// Keeps an uploader running for the life of an engine.
class EventUploadSystem final : public System {
 public:
  EventUploadSystem(std::filesystem::path dataDir, std::string url, EventUploader::Options o)
      : uploader_(std::move(dataDir), std::move(url), o) {}
  EventUploader& uploader() { return uploader_; }

 private:
  EventUploader uploader_;
};

}  // namespace rf
