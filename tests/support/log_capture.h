/*
 * Adds a ring-buffer sink to spdlog's default logger on construction, searches the lines it holds,
 * and takes it out again on destruction.
 */
#pragma once
// Collects what the default logger writes while it lives.

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>

namespace rf::test {

class LogCapture {
 public:
  // Holds the latest 256 lines; older ones drop out and are no longer counted.
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
    spdlog::default_logger()->sinks().push_back(sink_);
  }
  ~LogCapture() {
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  // A copy would share the sink, and its destructor would detach it while the original still
  // lives.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines at `level` ("warning", "error") holding `text`.
  int count(const std::string& level, const std::string& text) const {
    int n = 0;
    // The level is matched in square brackets, as spdlog's default pattern prints it.
    for (const auto& line : sink_->last_formatted())
      if (line.find("[" + level + "]") != std::string::npos && line.find(text) != std::string::npos) ++n;
    return n;
  }
  bool saw(const std::string& level, const std::string& text) const { return count(level, text) > 0; }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace rf::test
