/*
 * Splits an http address into host, port and base path, and can put host and port back together.
 * parseHttpUrl checks the scheme and characters first, then cuts at the first slash and at the
 * last colon before it; any failure sets the error and gives no result.
 */
#include "engine/platform/http_url.h"

#include <fmt/format.h>

#include <cctype>

namespace rf {

std::string HttpUrl::origin() const { return fmt::format("http://{}:{}", host, port); }

std::optional<HttpUrl> parseHttpUrl(std::string_view url, std::string& error) {
  constexpr std::string_view scheme = "http://";
  if (url.substr(0, scheme.size()) != scheme) {
    error = fmt::format("'{}' is not an http:// address", url);
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme.size());
  for (char c : rest)
    if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20) {
      error = "an address may not hold spaces or control characters";
      return std::nullopt;
    }
  HttpUrl u;
  const size_t slash = rest.find('/');
  // Without a slash, npos takes everything as host and port, and the path stays empty.
  std::string_view hostPort = rest.substr(0, slash);
  if (slash != std::string_view::npos) u.path = std::string(rest.substr(slash));
  while (!u.path.empty() && u.path.back() == '/') u.path.pop_back();
  const size_t colon = hostPort.rfind(':');
  u.host = std::string(hostPort.substr(0, colon));
  if (colon != std::string_view::npos) {
    std::string_view p = hostPort.substr(colon + 1);
    int port = 0;
    for (char c : p) {
      // The range test runs before the multiplication, so port cannot overflow however many digits
      // follow: 99999 is already over, and a sixth digit ends the loop with -1.
      if (!std::isdigit(static_cast<unsigned char>(c)) || port > 65535) {
        port = -1;
        break;
      }
      port = port * 10 + (c - '0');
    }
    if (p.empty() || port <= 0 || port > 65535) {
      error = fmt::format("'{}' has no valid port", url);
      return std::nullopt;
    }
    u.port = port;
  }
  if (u.host.empty()) {
    error = fmt::format("'{}' has no host", url);
    return std::nullopt;
  }
  return u;
}

}  // namespace rf
