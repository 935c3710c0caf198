/*
 * Runs nested coroutine frames as one chain per RoutineState. Awaiting a Routine records the
 * parent as the child's continuation and transfers control to the child; current follows the
 * innermost frame, and the final awaiter hands control back up or, at the root, reports the finish
 * to the Engine.
 */
#include "engine/core/routine.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine_state.h"

namespace rf {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  if (p.state) Engine::current().routineFinished(p.state);
  return std::noop_coroutine();
}

// Once logged, the exception counts as handled and the frame goes on to final_suspend, so a failed
// child still resumes its parent.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("routine failed: {}", e.what());
  } catch (...) {
    log::error("routine failed");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  RoutineState* s = parent.promise().state;
  h_.promise().state = s;
  h_.promise().continuation = parent;
  if (s) s->current = h_;
  return h_;
}

void Wait::await_suspend(Routine::Handle h) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->current = h;
  Engine::current().suspendRoutine(s, kind, seconds, std::move(until));
}

void RoutineState::resume() {
  if (finished || !current) return;
  running = true;
  wait = WaitKind::None;
  current.resume();
  running = false;
  // A stop requested during the run takes effect here, once current.resume() has returned, because
  // a coroutine frame may only be destroyed while suspended.
  if (finished || stopRequested) {
    finished = true;
    if (root) root.destroy();
    root = current = {};
  }
}

}  // namespace rf
