/*
 * Measures the round trip of one ICMP echo without blocking the caller. start hands a shared
 * request to a detached thread, which runs echo and stores the outcome in atomics that the caller
 * polls.
 */
#include "engine/platform/ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"

namespace rf {
namespace {

Ping* g_installed = nullptr;

struct DesktopRequest final : PingRequest {
  explicit DesktopRequest(std::string a) { address_ = std::move(a); }
  bool isDone() const override { return done.load(); }
  // Still -1 once done if the echo failed. A reply in under a millisecond gives 0, so only -1
  // means no answer.
  int time() const override { return ms.load(); }
  std::atomic<bool> done{false};
  std::atomic<int> ms{-1};
};

// One echo; the round trip in ms, or -1 (no answer within the wait, or no socket).
int echo(const std::string& address) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
    log::warn("ping: '{}' is not an IPv4 address", address);
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd < 0) {
    log::info("ping: no unprivileged ICMP socket here (net.ipv4.ping_group_range)");
    return -1;
  }
  icmphdr hdr{};
  hdr.type = ICMP_ECHO;
  hdr.un.echo.sequence = htons(1);  // the kernel fills the id and checksum for datagram sockets
  const auto sent = std::chrono::steady_clock::now();
  int result = -1;
  if (sendto(fd, &hdr, sizeof hdr, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == sizeof hdr) {
    pollfd p{fd, POLLIN, 0};
    char buf[256];
    // The length is tested before the type is read from the buffer. Linux delivers these replies
    // without the IP header, so the ICMP header comes first.
    if (poll(&p, 1, 2000) > 0 && recv(fd, buf, sizeof buf, 0) >= static_cast<ssize_t>(sizeof hdr) &&
        reinterpret_cast<icmphdr*>(buf)->type == ICMP_ECHOREPLY)
      result = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count());
  }
  close(fd);
  return result;
}

}  // namespace

std::shared_ptr<PingRequest> DesktopPing::start(const std::string& ipv4) {
  auto r = std::make_shared<DesktopRequest>(ipv4);
  // The thread holds its own reference, so the request survives a caller that drops it early.
  std::thread([r] {
    // The time is stored before done, so whoever sees done also sees the final time.
    r->ms = echo(r->address());
    r->done = true;
  }).detach();
  return r;
}

Ping& Ping::current() {
  if (g_installed) return *g_installed;
  static DesktopPing desktop;
  return desktop;
}
void Ping::setCurrent(Ping* p) { g_installed = p; }

}  // namespace rf
