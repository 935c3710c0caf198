#pragma once
// Logging over spdlog. Use these rather than spdlog directly so the sink and
// level are set in one place (the runner's --log-level).
#include <spdlog/spdlog.h>

#include <string_view>

namespace rf::log {

template <class... A>
void trace(fmt::format_string<A...> f, A&&... a) {
  spdlog::trace(f, std::forward<A>(a)...);
}
template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) {
  spdlog::debug(f, std::forward<A>(a)...);
}
template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
  spdlog::info(f, std::forward<A>(a)...);
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
  spdlog::warn(f, std::forward<A>(a)...);
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
  spdlog::error(f, std::forward<A>(a)...);
}

// "trace", "debug", "info", "warn", "error", "off". Returns false for an unknown name.
bool setLevel(std::string_view level);

}  // namespace rf::log
