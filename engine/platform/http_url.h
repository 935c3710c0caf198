#pragma once
// "http://host[:port][/base]" split for the HTTP client. Only plain http is taken: the
// collector and config server of development runs on the loopback address.
#include <optional>
#include <string>
#include <string_view>

namespace rf {

struct HttpUrl {
  std::string host;
  int port = 80;
  std::string path;  // "" or "/base", never ending in "/"
  std::string origin() const;  // "http://host:port"
};

// nullopt with `error` set for anything else (another scheme, a bad port, spaces).
std::optional<HttpUrl> parseHttpUrl(std::string_view url, std::string& error);

}  // namespace rf
