#pragma once
// Completions of the platform services run on the main thread: a service's worker (or
// the service itself, when it answers at once) posts a call here, and the frame loop
// runs the posted calls at the start of the next frame, in the order they were posted.
// post() is safe from any thread; everything else is main thread only.
#include <functional>

namespace rf {

class Engine;

class MainThread {
 public:
  static void post(std::function<void()> fn);
  // Runs what was posted so far (calls posted meanwhile wait for the next run).
  static void runPending();
  // Makes the engine run the posted calls at the start of every frame. Idempotent;
  // the services attach to Engine::currentOrNull() when they are made.
  static void attach(Engine& engine);
  static void attachCurrent();
};

}  // namespace rf
