#pragma once
// A plain HTTP/1.1 client for the game's own two requests: fetching the remote
// configuration and posting analytics batches. One request per connection
// ("Connection: close"), blocking, with a connect and a read timeout; a worker thread
// calls it. No TLS: the collector and config URLs are plain http (see http_url.h).
// The game keeps its own client so the process does not load an HTTP library and, with
// it, OpenSSL (some 3.5 MB resident) for requests it may never make.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/http_url.h"

namespace rf {

struct HttpResponse {
  int status = 0;
  std::string body;
};

struct HttpRequest {
  std::string method = "GET";
  std::string path = "/";
  std::string body;
  std::string contentType;  // sent when the body is not empty
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds readTimeout{5000};
};

// nullopt with `error` set when no answer came: no address, refused, timed out, or an
// answer that is not HTTP. Any status is an answer.
std::optional<HttpResponse> httpSend(const HttpUrl& url, const HttpRequest& request, std::string& error);

namespace http_detail {
// Splits a whole raw answer ("HTTP/1.1 200 OK\r\n...\r\n\r\nbody"), decoding a chunked
// body; nullopt with `error` set when it is not a complete HTTP answer.
std::optional<HttpResponse> parseResponse(std::string_view raw, std::string& error);
}  // namespace http_detail

}  // namespace rf
