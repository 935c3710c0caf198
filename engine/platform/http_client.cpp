/*
 * Sends one HTTP request over a fresh TCP connection and turns the bytes that come back into a
 * status and a body. httpSend runs the steps in order: connectTo opens a non-blocking socket,
 * sendAll writes the head and then the body, readAll collects bytes until the server closes, and
 * parseResponse works on the finished text. Waiting happens in waitFor, which is where the
 * timeouts apply. The first step that fails leaves its reason in the shared error string and ends
 * the request.
 */
#include "engine/platform/http_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

namespace rf {

namespace {

// 16777216 bytes. The limit bounds the raw answer and also stops the digit loops below before
// their sums can overflow.
constexpr size_t kMaxAnswer = 16u << 20;  // nothing the game asks for comes near this

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, and by then the number may belong to another
  // open file.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// True when poll reports anything, errors and hang-ups included, so the call that follows finds
// the real cause. A signal restarts the wait with the full timeout.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  int r;
  do r = ::poll(&p, 1, static_cast<int>(timeout.count()));
  while (r < 0 && errno == EINTR);
  return r > 0;
}

// Connects to the first address that answers within the timeout; -1 with `error` set.
int connectTo(const HttpUrl& url, std::chrono::milliseconds timeout, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string port = std::to_string(url.port);
  if (int rc = ::getaddrinfo(url.host.c_str(), port.c_str(), &hints, &list); rc != 0) {
    error = fmt::format("cannot resolve {}: {}", url.host, ::gai_strerror(rc));
    return -1;
  }
  // Set in advance for paths that give no reason of their own, such as a failing socket() call. It
  // stays set after a success too, so the result tells whether the connection was made, not this
  // text.
  error = fmt::format("cannot connect to {}", url.origin());
  int fd = -1;
  // Each address gets the whole timeout: two silent ones at 3000 ms take about 6 seconds.
  for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the wait can be limited. The
    // mode stays on for the later send and recv calls.
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc < 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT, timeout)) {
      // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
      int soError = 0;
      socklen_t len = sizeof soError;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      rc = soError == 0 ? 0 : -1;
      if (soError) error = fmt::format("cannot connect to {}: {}", url.origin(), std::strerror(soError));
    } else if (rc < 0) {
      // A poll that runs out of time leaves errno alone, so EINPROGRESS here still marks a
      // timeout.
      error = fmt::format("cannot connect to {}: {}", url.origin(),
                          errno == EINPROGRESS ? "timed out" : std::strerror(errno));
    }
    if (rc < 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(list);
  return fd;
}

// The timeout limits each wait for buffer space, not the whole transfer. Empty data succeeds at
// once, which covers requests without a body.
bool sendAll(int fd, std::string_view data, std::chrono::milliseconds timeout, std::string& error) {
  while (!data.empty()) {
    if (!waitFor(fd, POLLOUT, timeout)) return error = "timed out sending", false;
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
    // default end the process.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return error = fmt::format("send failed: {}", std::strerror(errno)), false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool readAll(int fd, std::string& out, std::chrono::milliseconds timeout, std::string& error) {
  char buf[16384];
  while (true) {
    if (!waitFor(fd, POLLIN, timeout)) return error = "timed out waiting for the answer", false;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return error = fmt::format("receive failed: {}", std::strerror(errno)), false;
    // The server's close marks the end of the answer, which is why the request asks for
    // "Connection: close".
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    // Checked after the append, so out can pass the limit by at most one buffer.
    if (out.size() > kMaxAnswer) return error = "answer too large", false;
  }
}

// Only line is lowered, so name must be given in lower case.
bool iequalsPrefix(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Joins the chunks of a body. For "3\r\nabc\r\n0\r\n\r\n" the first size is 3, "abc" is appended
// and its line end dropped, then size 0 ends the loop. Whatever follows the zero chunk is ignored.
std::optional<std::string> decodeChunked(std::string_view in, std::string& error) {
  std::string out;
  while (true) {
    const size_t eol = in.find("\r\n");
    if (eol == std::string_view::npos) return error = "chunked body cut short", std::nullopt;
    size_t size = 0;
    std::string_view digits = in.substr(0, eol);
    if (size_t semi = digits.find(';'); semi != std::string_view::npos) digits = digits.substr(0, semi);
    digits = trim(digits);
    if (digits.empty()) return error = "bad chunk size", std::nullopt;
    for (char c : digits) {
      const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
      // Tested before multiplying: size is at most 1048576 here, so the next value is at most
      // 16777231.
      if (v < 0 || size > (kMaxAnswer >> 4)) return error = "bad chunk size", std::nullopt;
      size = size * 16 + static_cast<size_t>(v);
    }
    in.remove_prefix(eol + 2);
    if (size == 0) return out;
    // The 2 is the line end after the data; without it the remove_prefix below could run past the
    // input.
    if (in.size() < size + 2) return error = "chunked body cut short", std::nullopt;
    out.append(in.substr(0, size));
    in.remove_prefix(size + 2);
  }
}

}  // namespace

namespace http_detail {

std::optional<HttpResponse> parseResponse(std::string_view raw, std::string& error) {
  const size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return error = "no complete HTTP answer", std::nullopt;
  std::string_view head = raw.substr(0, headEnd);
  std::string_view body = raw.substr(headEnd + 4);
  const size_t firstEol = head.find("\r\n");
  const std::string_view statusLine = head.substr(0, firstEol);
  HttpResponse res;
  // The fixed positions fit "HTTP/1.1 200": the space is at index 8 and the status digits are at 9
  // to 11.
  if (statusLine.substr(0, 5) != "HTTP/" || statusLine.size() < 12 || statusLine[8] != ' ')
    return error = "not an HTTP answer", std::nullopt;
  for (size_t i = 9; i < 12; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(statusLine[i]))) return error = "bad HTTP status", std::nullopt;
    res.status = res.status * 10 + (statusLine[i] - '0');
  }
  bool chunked = false;
  std::optional<size_t> length;
  std::string_view rest = firstEol == std::string_view::npos ? std::string_view() : head.substr(firstEol + 2);
  while (!rest.empty()) {
    // The last header has no line end, because head stops before the blank line; npos then takes
    // the remainder and ends the loop.
    const size_t eol = rest.find("\r\n");
    const std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 2);
    if (iequalsPrefix(line, "content-length:")) {
      size_t n = 0;
      for (char c : trim(line.substr(15))) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > kMaxAnswer) return error = "bad Content-Length", std::nullopt;
        n = n * 10 + static_cast<size_t>(c - '0');
      }
      length = n;
    } else if (iequalsPrefix(line, "transfer-encoding:") && trim(line.substr(18)).find("chunked") != std::string_view::npos) {
      chunked = true;
    }
  }
  // Chunked comes before any Content-Length, since the body still holds the size lines that must
  // be removed.
  if (chunked) {
    auto decoded = decodeChunked(body, error);
    if (!decoded) return std::nullopt;
    res.body = std::move(*decoded);
  } else if (length) {
    if (body.size() < *length) return error = "answer cut short", std::nullopt;
    res.body = std::string(body.substr(0, *length));
  } else {
    res.body = std::string(body);  // closed by the server
  }
  return res;
}

}  // namespace http_detail

std::optional<HttpResponse> httpSend(const HttpUrl& url, const HttpRequest& request, std::string& error) {
  const int fd = connectTo(url, request.connectTimeout, error);
  if (fd < 0) return std::nullopt;
  // Owns the descriptor from here on, so every return below closes it.
  Socket socket(fd);
  std::string head = fmt::format("{} {} HTTP/1.1\r\nHost: {}:{}\r\nConnection: close\r\nAccept: */*\r\n",
                                 request.method, request.path.empty() ? "/" : request.path, url.host, url.port);
  // A POST with an empty body still announces a length of 0.
  if (!request.body.empty() || request.method == "POST") {
    if (!request.contentType.empty()) head += fmt::format("Content-Type: {}\r\n", request.contentType);
    head += fmt::format("Content-Length: {}\r\n", request.body.size());
  }
  head += "\r\n";
  if (!sendAll(fd, head, request.readTimeout, error) || !sendAll(fd, request.body, request.readTimeout, error))
    return std::nullopt;
  std::string raw;
  if (!readAll(fd, raw, request.readTimeout, error)) return std::nullopt;
  return http_detail::parseResponse(raw, error);
}

}  // namespace rf
