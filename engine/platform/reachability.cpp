/*
 * Decides whether the machine has a network by scanning its interfaces, unless one of two
 * process-wide flags already says it is down. status() and networkDown() read the same flags, so a
 * forced or simulated outage shows in both. current() returns the installed object, or else a
 * desktop instance built on first use.
 */
#include "engine/platform/reachability.h"

#include <ifaddrs.h>
#include <atomic>
#include <net/if.h>

#include "engine/core/log.h"

namespace rf {
namespace {
Reachability* g_installed = nullptr;
std::atomic<bool> g_forcedOffline{false};
std::atomic<bool> g_outage{false};
}  // namespace

NetworkReachability DesktopReachability::status() {
  if (g_forcedOffline || g_outage) return NetworkReachability::NotReachable;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // The scan stops at the first interface that qualifies. An entry may carry no address, and such
  // an entry does not count as up.
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void DesktopReachability::setForcedOffline(bool off) { g_forcedOffline = off; }
bool DesktopReachability::forcedOffline() { return g_forcedOffline; }
void DesktopReachability::toggleSimulatedOutage() {
  const bool on = !g_outage;
  g_outage = on;
  log::info("simulated network outage {}", on ? "on" : "off");
}
bool DesktopReachability::simulatedOutage() { return g_outage; }

Reachability& Reachability::current() {
  if (g_installed) return *g_installed;
  static DesktopReachability desktop;
  return desktop;
}
void Reachability::setCurrent(Reachability* r) { g_installed = r; }

}  // namespace rf
