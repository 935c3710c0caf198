#pragma once
// ICMP echo to an IPv4 address through an unprivileged datagram socket
// (SOCK_DGRAM/IPPROTO_ICMP: Linux allows it for the groups in net.ipv4.ping_group_range).
// A request is polled from the main thread: isDone() and time() (the round trip in ms,
// -1 until an answer came). The desktop form waits for the answer on a worker thread
// for up to 2 s. Tests ping 127.0.0.1 only, or install a ScriptedPing.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace rf {

class PingRequest {
 public:
  virtual ~PingRequest() = default;
  virtual bool isDone() const = 0;
  virtual int time() const = 0;
  const std::string& address() const { return address_; }

 protected:
  std::string address_;
};

class Ping {
 public:
  virtual ~Ping() = default;
  virtual std::shared_ptr<PingRequest> start(const std::string& ipv4) = 0;
  static Ping& current();
  static void setCurrent(Ping* p);  // not owned; nullptr = the desktop form
};

class DesktopPing final : public Ping {
 public:
  std::shared_ptr<PingRequest> start(const std::string& ipv4) override;
};

class ScriptedPing final : public Ping {
 public:
  struct Request final : PingRequest {
    explicit Request(std::string a) { address_ = std::move(a); }
    bool isDone() const override { return done; }
    int time() const override { return ms; }
    void answer(int roundTripMs) {
      ms = roundTripMs;
      done = true;
    }
    bool done = false;
    int ms = -1;
  };
  std::shared_ptr<PingRequest> start(const std::string& ipv4) override {
    auto r = std::make_shared<Request>(ipv4);
    requests.push_back(r);
    return r;
  }
  std::vector<std::shared_ptr<Request>> requests;
};

}  // namespace rf
