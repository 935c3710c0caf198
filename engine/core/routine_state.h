#pragma once
// Engine-side state of one running routine (a chain of nested coroutine frames).
#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace rf {

struct RoutineState {
  Ref<Component> owner;
  const Component* ownerRaw = nullptr;
  Routine::Handle root;     // owned: destroying it destroys nested frames too
  Routine::Handle current;  // innermost suspended frame
  WaitKind wait = WaitKind::None;
  double due = 0;
  long notBefore = 0;
  std::function<bool()> until;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;

  void resume();
};

}  // namespace rf
