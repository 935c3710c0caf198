/*
 * Moves queued events to an HTTP collector from one worker thread. Each pass of run() reads the
 * oldest batch, posts it as JSON, and deletes it only when the answer acknowledges its last id;
 * anything else leaves it queued and lengthens the wait. The other threads only set flags under
 * the mutex and signal the condition variable, or read the atomics. The worker opens its own
 * EventStore, so the queue is shared through the database file and not through memory.
 */
#include "engine/platform/event_uploader.h"

#include <fmt/format.h>

#include <fstream>
#include <random>

#include "engine/core/log.h"
#include "engine/platform/event_store.h"
#include "engine/platform/http_client.h"
#include "engine/platform/http_url.h"
#include "engine/platform/json_text.h"
#include "engine/platform/reachability.h"

namespace rf {

std::string EventUploader::clientId(const std::filesystem::path& dataDir) {
  const auto file = dataDir / "analytics-client";
  {
    std::ifstream in(file);
    std::string id;
    // Only the length is checked; a shorter or longer word is replaced by a new id.
    if (in >> id && id.size() == 32) return id;
  }
  std::random_device rd;
  // Each draw supplies 32 bits, so two fill a 64-bit half. Zero padding keeps each half at 16
  // digits, giving the 32 characters the check above expects.
  std::string id = fmt::format("{:016x}{:016x}", (std::uint64_t(rd()) << 32) | rd(), (std::uint64_t(rd()) << 32) | rd());
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  // Written aside and renamed, so a crash never leaves half an id that a restart replaces.
  const auto tmp = dataDir / "analytics-client.tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << id << "\n";
  }
  // Failures are ignored: the id still serves this run, but the next start will make another.
  std::filesystem::rename(tmp, file, ec);
  return id;
}

EventUploader::EventUploader(std::filesystem::path dataDir, std::string url, Options options)
    : dir_(std::move(dataDir)), url_(std::move(url)), opt_(options) {
  std::string error;
  if (!parseHttpUrl(url_, error)) {
    log::error("analytics collector: {}; events stay queued", error);
    return;
  }
  // Started in the body because worker_ is declared before the mutex and flags that run() uses; in
  // the initializer list it could run before they exist.
  worker_ = std::thread([this] { run(); });
}

EventUploader::~EventUploader() {
  {
    // Setting the flag under the lock keeps it from falling between the worker's check and its
    // sleep, where the signal would be lost.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Waits for a request in progress to finish. After a bad address there is no thread to join.
  if (worker_.joinable()) worker_.join();
}

void EventUploader::poke() {
  {
    std::lock_guard lock(mutex_);
    poked_ = true;
  }
  wake_.notify_all();
}

bool EventUploader::drain(std::chrono::milliseconds timeout) {
  if (!running()) return false;
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Cleared first so that an empty queue seen before this call does not count as the answer.
  empty_ = false;
  poke();
  while (std::chrono::steady_clock::now() < until) {
    if (empty_) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return empty_;
}

void EventUploader::run() {
  std::string error;
  // Dereferenced unchecked because the constructor starts this thread only after the same address
  // has parsed.
  const HttpUrl url = *parseHttpUrl(url_, error);
  const std::string client = clientId(dir_);
  // Waits 200 ms for a lock instead of the default 2000.
  EventStore store(dir_ / EventStore::kFileName, std::chrono::milliseconds(200));
  HttpRequest post;
  post.method = "POST";
  post.path = url.path + "/collect";
  post.contentType = "application/json";
  post.connectTimeout = std::chrono::seconds(2);
  auto backoff = opt_.firstBackoff;
  bool failing = false;

  while (true) {
    std::chrono::milliseconds wait = opt_.idlePoll;
    auto batch = store.pending({}, opt_.batch);
    if (batch.empty()) {
      empty_ = true;
    } else {
      empty_ = false;
      std::string body = fmt::format("{{\"client\":{},\"events\":[", json::quote(client));
      for (size_t i = 0; i < batch.size(); ++i) {
        const auto& e = batch[i];
        if (i) body += ',';
        // Params are sent as a quoted string holding JSON text, not as a nested object.
        body += fmt::format("{{\"id\":{},\"service\":{},\"name\":{},\"params\":{},\"at\":{}}}", e.id,
                            json::quote(e.service), json::quote(e.name), json::quote(e.params), json::number(e.at));
      }
      body += "]}";
      post.body = std::move(body);
      std::string sendError;
      std::optional<HttpResponse> res;
      if (DesktopReachability::networkDown())
        sendError = "the device is offline";  // nothing leaves the machine, as on a phone without network
      else
        res = httpSend(url, post, sendError);
      std::optional<double> ack;
      if (res && res->status == 200) {
        std::string perr;
        if (auto doc = json::parse(res->body, perr))
          if (const auto* a = doc->find("ack")) ack = a->asDouble();
      }
      // Only the batch's last id will do: for events 11 to 60 the answer must be 60. An error
      // status, an unreadable body or a missing ack all leave the batch to be sent again.
      if (ack && static_cast<std::int64_t>(*ack) == batch.back().id) {
        store.removeThrough(batch.back().id);
        acked_ += static_cast<long>(batch.size());
        if (failing) log::info("analytics collector reachable again");
        failing = false;
        backoff = opt_.firstBackoff;
        // Skips the wait, so 120 events with a batch of 50 go out as 50, 50 and 20 back to back.
        continue;  // more may be waiting
      }
      // Logged for the first failure of a row only.
      if (!failing)
        log::info("analytics collector {}: {}; retrying with backoff", url.origin(),
                  res ? fmt::format("answered {}", res->status) : sendError);
      failing = true;
      // The current delay is used before it doubles: 500 ms, 1 s, 2 s and so on to 16 s, then the
      // 30 s cap.
      wait = backoff;
      backoff = std::min(backoff * 2, opt_.maxBackoff);
    }
    std::unique_lock lock(mutex_);
    // A poke that came during sending is still set and ends the wait at once. While failing, pokes
    // are ignored so that new events cannot defeat the backoff; stopping always gets through.
    wake_.wait_for(lock, wait, [&] { return stop_ || (poked_ && !failing); });
    poked_ = false;
    if (stop_) return;
  }
}

}  // namespace rf
