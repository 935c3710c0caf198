#pragma once
// Routines: C++20 coroutines owned by a behaviour.
//
//   rf::Routine GameManager::nextLevel() {
//     co_await rf::waitRealSeconds(2);
//     ...
//   }
//   startRoutine(nextLevel());
//
// A routine runs at once up to its first wait. Waits:
//   nextFrame()          resumes in the update phase of the next frame
//   waitSeconds(s)       scaled game time (stops while the time scale is 0)
//   waitRealSeconds(s)   real time
//   waitUntil(pred)      checked once per frame in the update phase
//   endOfFrame()         after rendering, this frame
//   nextFixedStep()      after the next physics step
// `co_await otherRoutine()` runs a nested routine to its end. A routine is stopped
// (its frames destroyed) when its behaviour's object is deactivated or destroyed.
#include <coroutine>
#include <functional>
#include <memory>

namespace rf {

struct RoutineState;

enum class WaitKind { None, NextFrame, ScaledTime, RealTime, Until, EndOfFrame, FixedStep };

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<promise_type> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // Awaiting a routine inside another runs it as a child.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

struct Wait {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

inline Wait nextFrame() { return {WaitKind::NextFrame}; }
inline Wait waitSeconds(double s) { return {WaitKind::ScaledTime, s}; }
inline Wait waitRealSeconds(double s) { return {WaitKind::RealTime, s}; }
inline Wait waitUntil(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }
inline Wait endOfFrame() { return {WaitKind::EndOfFrame}; }
inline Wait nextFixedStep() { return {WaitKind::FixedStep}; }

}  // namespace rf
