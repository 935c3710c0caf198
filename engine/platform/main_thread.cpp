/*
 * Collects calls from any thread in one mutex-guarded list, which the main thread empties through
 * a system that runs at the start of a frame.
 */
#include "engine/platform/main_thread.h"

#include <mutex>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/system.h"

namespace rf {
namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_posted;

class MainThreadSystem final : public System {
 public:
  int order() const override { return 1000; }  // after input: a completion sees this frame's state
  void beginFrame() override { MainThread::runPending(); }
};

}  // namespace

void MainThread::post(std::function<void()> fn) {
  // Calling an empty function would throw later, inside the frame loop.
  if (!fn) return;
  std::lock_guard lock(g_mutex);
  g_posted.push_back(std::move(fn));
}

void MainThread::runPending() {
  std::vector<std::function<void()>> now;
  {
    // The lock covers only the swap, so a running call may itself post without deadlock.
    std::lock_guard lock(g_mutex);
    now.swap(g_posted);
  }
  for (auto& fn : now) fn();
}

void MainThread::attach(Engine& engine) { engine.system<MainThreadSystem>(); }

void MainThread::attachCurrent() {
  if (Engine* e = Engine::currentOrNull()) attach(*e);
}

}  // namespace rf
