/*
 * Carries a stop signal from the handler to the frame loop in one atomic. No other data travels
 * with it, so relaxed order is enough.
 */
#include "engine/app/stop_signals.h"

#include <atomic>
#include <csignal>

namespace rf {
namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");

void onStopSignal(int sig) { g_signal.store(sig, std::memory_order_relaxed); }

}  // namespace

void installStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
  sa.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

int stopSignal() { return g_signal.load(std::memory_order_relaxed); }
void clearStopSignal() { g_signal.store(0, std::memory_order_relaxed); }

}  // namespace rf
