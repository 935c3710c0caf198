#include "engine/io/write_behind.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rf {
namespace {

class Writer {
 public:
  void post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> l(mu_);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  void drain() {
    std::unique_lock<std::mutex> l(mu_);
    idle_.wait(l, [&] { return jobs_.empty() && !busy_; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> l(mu_);
    for (;;) {
      wake_.wait(l, [&] { return !jobs_.empty(); });
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      l.unlock();
      job();
      job = nullptr;  // what it captured goes before the next drain() returns
      l.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  std::thread thread_;
};

// Never destroyed: the owners of the stores drain it before they go, and at exit the
// thread is idle, waiting for a job that does not come.
Writer& writer() {
  static Writer* w = new Writer;
  return *w;
}

bool g_enabled = false;

}  // namespace

void WriteBehind::setEnabled(bool on) {
  if (!on && g_enabled) writer().drain();
  g_enabled = on;
}

bool WriteBehind::enabled() { return g_enabled; }

void WriteBehind::post(std::function<void()> job) {
  if (!g_enabled) {
    job();
    return;
  }
  writer().post(std::move(job));
}

void WriteBehind::drain() {
  if (g_enabled) writer().drain();
}

}  // namespace rf
