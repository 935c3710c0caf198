/*
 * Tests reachability in self-renewing routines and offers a ping with a time limit. In both
 * watchers an online result starts the next cycle, while an offline result shows the panel and
 * ends the chain until a retry. Running tells whether a cycle is pending, and retry relies on it
 * to avoid starting a second chain. Waits use real time, so testing goes on while the game is
 * frozen.
 */
#include "services/connectivity.h"

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/deployment.h"
#include "engine/platform/network_settings.h"
#include "engine/platform/ping.h"
#include "engine/platform/reachability.h"

namespace {

bool offline() { return rf::Reachability::current().status() == rf::NetworkReachability::NotReachable; }

void setActive(const rf::Ref<rf::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

// The deadline is fixed at the call: 5 s requested at 12.0 ends on the first frame at or after
// 17.0. The lambda copies it because it runs after this function has returned.
rf::Wait WaitForRealSeconds(float seconds) {
  const double until = rf::Time::realtimeSinceStartup() + seconds;
  return rf::waitUntil([until] { return rf::Time::realtimeSinceStartup() >= until; });
}

// --- CheckInternet

void CheckInternet::awake() {
  rf::dontDestroyOnLoad(gameObject());
  instance = this;
}

void CheckInternet::start() { startRoutine(checkCycle()); }

// Each pass waits first and tests afterwards. Online, it sets the 10 s interval, which also
// replaces the 0.1 s left by a retry, and starts its successor. Offline, it starts none and clears
// Running, which lets Retry begin a new chain.
rf::Routine CheckInternet::checkCycle() {
  Running = true;
  co_await WaitForRealSeconds(waitTime);
  if (!offline()) {
    Running = true;
    setActive(PanelToShow, false);
    waitTime = 10;
    startRoutine(checkCycle());
  } else {
    setActive(PanelToShow, true);
    Running = false;
  }
}

// The settings open on each press, but a new test starts only when no cycle is pending.
void CheckInternet::Retry() {
  OpenSettings();
  if (!Running) {
    waitTime = 0.1f;
    startRoutine(checkCycle());
  }
}

void CheckInternet::checkagain() { startRoutine(checkCycle()); }

void CheckInternet::OpenSettings() { rf::NetworkSettings::current().open(); }

void CheckInternet::reflect(rf::TypeBuilder<CheckInternet>& t) {
  t.field("PanelToShow", &CheckInternet::PanelToShow)
      .field("waitTime", &CheckInternet::waitTime)
      .method("Retry", &CheckInternet::Retry)
      .method("checkagain", &CheckInternet::checkagain)
      .method("OpenSettings", &CheckInternet::OpenSettings);
}

// --- CheckInternetZo

void CheckInternetZo::start() {
  // Game time may still be frozen from before, so it is set running again.
  rf::Time::setTimeScale(1);
  startRoutine(checkCycle());
  invoke("FirstEvent", 5);
}

// Same chain as in CheckInternet, but it also stops and restarts game time and updates the
// connection state.
rf::Routine CheckInternetZo::checkCycle() {
  Running = true;
  co_await WaitForRealSeconds(waitTime);
  if (!offline()) {
    Running = true;
    // Tested before the panel is hidden, so the message appears only on a real return from
    // offline.
    if (PanelToShow && PanelToShow->activeSelf()) rf::log::debug("connectivity: online again, the game goes on");
    setActive(PanelToShow, false);
    rf::Time::setTimeScale(1);
    waitTime = 10;
    if (CurrentConnection == InternetConnection::NotConnected) {
      CurrentConnection = InternetConnection::Connected;
      retryClicked = false;
    }
    startRoutine(checkCycle());
  } else {
    rf::log::debug("connectivity: offline, the game waits behind the no-internet panel");
    rf::Time::setTimeScale(0);
    setActive(PanelToShow, true);
    Running = false;
    if (CurrentConnection == InternetConnection::Connected) CurrentConnection = InternetConnection::NotConnected;
    retryClicked = false;
  }
}

void CheckInternetZo::Retry() {
  if (Running) return;
  retryClicked = true;
  waitTime = 0.1f;
  startRoutine(checkCycle());
}

// Sets the state from a reachability test of its own, independent of the cycle.
void CheckInternetZo::FirstEvent() {
  CurrentConnection = offline() ? InternetConnection::NotConnected : InternetConnection::Connected;
}

void CheckInternetZo::reflect(rf::TypeBuilder<CheckInternetZo>& t) {
  t.field("PanelToShow", &CheckInternetZo::PanelToShow)
      .field("waitTime", &CheckInternetZo::waitTime)
      .method("Retry", &CheckInternetZo::Retry)
      .method("FirstEvent", &CheckInternetZo::FirstEvent);
}

// --- CheckInternetPing_Vu

void CheckInternetPing_Vu::awake() {
  if (!_instance) _instance = this;
}

// A request made while another is running is dropped, and its callback is not called.
void CheckInternetPing_Vu::CheckInternetConnection(Callback callback) {
  if (busy) return;
  busy = true;
  startRoutine(pingRoutine(rf::DeploymentSettings::current().pingAddress, std::move(callback)));
}

void CheckInternetPing_Vu::CheckPing(const std::string& address, Callback callback) {
  startRoutine(pingRoutine(address, std::move(callback)));
}

// The address is taken by value because the routine outlives the caller's string. Frame times add
// up in tempTime until the ping is done or timeOut is reached.
rf::Routine CheckInternetPing_Vu::pingRoutine(std::string address, Callback callback) {
  auto ping = rf::Ping::current().start(address);
  while (!ping->isDone() && tempTime < timeOut) {
    co_await rf::endOfFrame();
    tempTime += rf::Time::deltaTime();
  }
  busy = false;
  // A ping that ended without an answer (time -1) is no success either.
  const bool result = tempTime < timeOut && ping->time() >= 0 && ping->time() <= 119;
  // busy and tempTime are both reset before the callback runs, so the callback may request the
  // next ping.
  tempTime = 0;
  if (callback) callback(result, ping);
}

void CheckInternetPing_Vu::reflect(rf::TypeBuilder<CheckInternetPing_Vu>& t) {
  t.field("timeOut", &CheckInternetPing_Vu::timeOut);
}
