#pragma once
// Network reachability, as the device reports it: not reachable, by carrier data, or by
// a local network. The desktop form looks at the machine's interfaces: any interface
// that is up and not loopback counts as a local network. `--offline` forces "not
// reachable" for the run; a key in the game toggles a simulated outage. No request is
// ever sent. Tests install a FixedReachability. Main thread only.
namespace rf {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual NetworkReachability status() = 0;

  static Reachability& current();
  static void setCurrent(Reachability* r);  // not owned; nullptr = the desktop form
};

class DesktopReachability final : public Reachability {
 public:
  NetworkReachability status() override;
  static void setForcedOffline(bool off);   // --offline
  static bool forcedOffline();
  static void toggleSimulatedOutage();       // the outage key
  static bool simulatedOutage();
  // --offline or the outage: the desktop services then act as a device without network
  // does (fetches fail, uploads wait, ads do not load). Any thread.
  static bool networkDown() { return forcedOffline() || simulatedOutage(); }
};

class FixedReachability final : public Reachability {
 public:
  NetworkReachability status() override {
    ++queries;
    return value;
  }
  void setOnline(bool on) {
    value = on ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }
  NetworkReachability value = NetworkReachability::ReachableViaLocalAreaNetwork;
  int queries = 0;  // how often the reachability was asked
};

}  // namespace rf
