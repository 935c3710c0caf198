/*
 * Runs the game one frame at a time: clock, input, starts, fixed steps, updates, routines and
 * delayed calls, late updates, rendering, then destruction. Components sit in one flat list;
 * removal only nulls an entry, and compact() closes the gaps late in the frame, so callbacks may
 * add or remove components while the list is walked by index. Routines, delayed calls and destroy
 * requests wait in their own lists, with a weak reference or an alive flag so that a target that
 * dies first is skipped. A new engine becomes the current one and gives the place back when it is
 * destroyed.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/profile.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/routine_state.h"
#include "engine/core/scene.h"

namespace rf {
namespace {
Engine* g_current = nullptr;
// Slack for comparing summed times: sixty additions of 1/60 can end just below 1.0, which would
// otherwise delay a due call by a frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Engine::Impl {
  struct Invoke {
    Ref<Component> target;
    // Identity only, for matching calls to their behaviour; it may dangle, so reach the component
    // through target.
    const Component* raw;
    std::string method;
    double due;
    double repeat;
    bool cancelled = false;
  };
  struct Doomed {
    Object* object;
    // Read before object is touched: false means that the object is already gone and the pointer
    // dangles.
    std::shared_ptr<bool> alive;
  };
  struct Delayed {
    Doomed what;
    double due;
  };
  std::vector<std::unique_ptr<RoutineState>> routines;
  std::vector<Invoke> invokes;
  std::vector<Doomed> doomed;
  std::vector<Delayed> delayed;
  long fixedStepCount = 0;
  // Above zero while resumeRoutines walks the list; entries are erased only when the outermost
  // pass ends.
  int routinePassDepth = 0;
};

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()), impl_(std::make_unique<Impl>()) {
  previous_ = g_current;
  g_current = this;
  scenes_ = std::make_unique<SceneManager>();
  Application::clearQuit();
}

Engine::~Engine() {
  // Component destructors look up the current engine to unregister, so it must be this one during
  // the teardown, even if another was made current since.
  g_current = this;
  // Objects go first (their onDisable/onDestroy may still talk to systems).
  scenes_.reset();
  for (auto& r : impl_->routines)
    if (r->root) r->root.destroy();
  impl_->routines.clear();
  newSystems_.clear();
  systems_.clear();
  g_current = previous_;
}

Engine& Engine::current() {
  RF_ASSERT(g_current != nullptr);
  return *g_current;
}
Engine* Engine::currentOrNull() { return g_current; }

void Engine::setClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }

void Engine::addSystem(std::unique_ptr<System> s) {
  newSystems_.push_back(std::move(s));
  // Adding to systems_ during a walk could reallocate or reorder it, so a system added then waits
  // for the merge at the end of the frame.
  if (walkingSystems_ == 0) mergeNewSystems();
}

void Engine::mergeNewSystems() {
  if (newSystems_.empty()) return;
  for (auto& s : newSystems_) systems_.push_back(std::move(s));
  newSystems_.clear();
  // Stable, so systems of equal order keep the order in which they were added.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](auto& a, auto& b) { return a->order() < b->order(); });
}

Scene* Engine::targetScene() const { return buildTarget_ ? buildTarget_ : scenes_->activeScene(); }

void Engine::registerComponent(Component* c) {
  c->engineSlot_ = static_cast<int>(components_.size());
  components_.push_back(c);
}

void Engine::unregisterComponent(Component* c) {
  // The slot is trusted only if it still holds this component. The entry is nulled, not erased, so
  // that the other slots and any running loop keep their indices.
  if (c->engineSlot_ >= 0 && c->engineSlot_ < static_cast<int>(components_.size()) &&
      components_[static_cast<size_t>(c->engineSlot_)] == c)
    components_[static_cast<size_t>(c->engineSlot_)] = nullptr;
  c->engineSlot_ = -1;
}

void Engine::queueStart(Component* c) { startQueue_.emplace_back(c); }

void Engine::holdLifecycle() { ++lifecycleHolds_; }

void Engine::releaseLifecycle(const std::vector<GameObject*>& roots) {
  RF_ASSERT(lifecycleHolds_ > 0);
  // Holds nest: only the release that brings the count to zero goes on, with the roots passed to
  // that call.
  if (--lifecycleHolds_ > 0) return;
  // Every hold is lifted before the first refresh, and the weak references skip a root that dies
  // while another is being refreshed.
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (r) r->releaseHold();
  for (auto& r : refs)
    if (r) r->refreshHierarchy();
}

// --- the frame ----------------------------------------------------------------------

void Engine::frame() {
  g_current = this;
  double real = clock_->advance();
  time_.realDeltaTime = real;
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.realtimeSinceStartup += real;
  time_.unscaledTime += real;
  // The cap comes before the scale: with a maximum of 0.1 and a scale of 0.5, a stall of 2 s gives
  // 0.05 s of game time. The unscaled times above keep the full 2 s.
  time_.deltaTime = std::min(static_cast<float>(real), time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.levelTime += time_.deltaTime;
  time_.frameCount++;

  {
    PROFILE_SCOPE("input");
    eachSystem([](System& s) { s.beginFrame(); });
  }
  scenes_->processPending();
  runStarts();
  fixedSteps();
  {
    PROFILE_SCOPE("update");
    // Walked by index with the size read again each time, because update() may add components and
    // reallocate the list. A component added here is skipped until its start has run.
    for (size_t i = 0; i < components_.size(); ++i)
      if (Component* c = components_[i]; c && c->live_ && c->started_) c->update();
    resumeRoutines(WaitKind::NextFrame);
    runInvokes();
  }
  {
    PROFILE_SCOPE("animation");
    eachSystem([&](System& s) { s.afterUpdate(time_.deltaTime); });
    for (size_t i = 0; i < components_.size(); ++i)
      if (Component* c = components_[i]; c && c->live_ && c->started_) c->lateUpdate();
  }
  {
    PROFILE_SCOPE("render");
    eachSystem([](System& s) { s.render(); });
    // Unlike update, onGUI does not wait for start.
    for (size_t i = 0; i < components_.size(); ++i)
      if (Component* c = components_[i]; c && c->live_) c->onGUI();
    eachSystem([](System& s) { s.present(); });
  }
  // Runs before the destroys, so routines waiting for the end of the frame still find objects
  // doomed during it.
  resumeRoutines(WaitKind::EndOfFrame);
  processDestroys();
  compact();
  eachSystem([](System& s) { s.endFrame(); });
  mergeNewSystems();
}

long Engine::fixedStepCount() const { return impl_->fixedStepCount; }

void Engine::runFrames(int n) {
  for (int i = 0; i < n && !Application::quitRequested(); ++i) frame();
}

void Engine::runSeconds(double seconds) {
  // The slack comes off the end time so that rounding adds no extra frame: one second at 1/60
  // gives 60 frames, not 61.
  double end = time_.realtimeSinceStartup + seconds - kTimeEpsilon;
  while (time_.realtimeSinceStartup < end && !Application::quitRequested()) frame();
}

void Engine::runStarts() {
  PROFILE_SCOPE("start");
  // A start() may queue further starts, which run in the next pass of the same frame. The limit of
  // 8 stops an endless chain; what remains stays queued for the next frame.
  for (int pass = 0; pass < 8 && !startQueue_.empty(); ++pass) {
    std::vector<Ref<Component>> queue;
    queue.swap(startQueue_);
    for (auto& r : queue) {
      Component* c = r.get();
      if (!c || c->started_ || !c->live_) continue;
      // Set before the call, so a component queued twice starts once.
      c->started_ = true;
      c->start();
    }
  }
}

void Engine::fixedSteps() {
  PROFILE_SCOPE("fixed");
  time_.fixedAccumulator += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  // With a step of 0.02 and frames of 1/60 s, the first frame leaves 0.0167 and runs no step; the
  // second reaches 0.0333, runs one and keeps 0.0133. A step of zero would never drain the
  // accumulator, hence the first test.
  while (step > 0 && time_.fixedAccumulator >= step - kTimeEpsilon) {
    time_.fixedAccumulator -= step;
    time_.inFixedStep = true;
    time_.fixedTime += step;
    impl_->fixedStepCount++;
    for (size_t i = 0; i < components_.size(); ++i)
      if (Component* c = components_[i]; c && c->live_ && c->started_) c->fixedUpdate();
    eachSystem([&](System& s) { s.fixedStep(time_.fixedDeltaTime); });
    resumeRoutines(WaitKind::FixedStep);
    time_.inFixedStep = false;
  }
  // The slack can let a step run slightly early and leave a tiny negative rest.
  if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
}

void Engine::startScene() {
  // Whatever the scene before left in the accumulator would shift every fixed step of
  // this one against its frames (and so its input).
  time_.fixedAccumulator = 0;
  time_.levelTime = 0;
  Random::restart();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneStarting();
}

void Engine::setApplicationPaused(bool paused) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c && c->live_) c->onApplicationPause(paused);
}

// --- delayed calls --------------------------------------------------------------------

void Engine::invoke(Behaviour* b, std::string_view method, double delay, double repeat) {
  const TypeInfo* t = typeOf(*b);
  // The name is checked when the call is scheduled, so a wrong one is reported at once and not
  // when it falls due.
  if (!t || !t->method(method)) {
    log::warn("invoke: no method '{}' on {} of '{}'", method, t ? t->name : "an unregistered behaviour",
              b->name());
    return;
  }
  // A negative delay counts as zero. A call without delay made in update() still runs in this
  // frame, as runInvokes comes later; one made by a delayed call waits for the next frame.
  impl_->invokes.push_back({Ref<Component>(b), b, std::string(method), time_.time + std::max(0.0, delay),
                            repeat > 0 ? repeat : -1});
}

void Engine::cancelInvoke(const Behaviour* b, std::string_view method) {
  // Only marks the entries, because a delayed call may cancel others while runInvokes walks this
  // list.
  for (auto& i : impl_->invokes)
    if (i.raw == b && (method.empty() || i.method == method)) i.cancelled = true;
}

bool Engine::isInvoking(const Behaviour* b, std::string_view method) const {
  for (auto& i : impl_->invokes)
    if (!i.cancelled && i.raw == b && i.target && (method.empty() || i.method == method)) return true;
  return false;
}

void Engine::runInvokes() {
  auto& list = impl_->invokes;
  const size_t n = list.size();  // calls scheduled during this pass wait for the next
  for (size_t i = 0; i < n; ++i) {
    if (list[i].cancelled) continue;
    Component* c = list[i].target.get();
    if (!c) {
      list[i].cancelled = true;
      continue;
    }
    if (time_.time + kTimeEpsilon < list[i].due) continue;
    // Copied because the called method may schedule more calls and reallocate the list under a
    // reference.
    std::string method = list[i].method;
    // The entry is settled before the call, so a method can cancel its own repeats. The interval
    // is added to the due time, not to the current time, to avoid drift: due at 1.0 with a repeat
    // of 0.5 and run at 1.02, it is next due at 1.5.
    if (list[i].repeat > 0)
      list[i].due += list[i].repeat;
    else
      list[i].cancelled = true;
    callMethod(*c, method);
  }
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& i) { return i.cancelled; }), list.end());
}

// --- routines ------------------------------------------------------------------------

void Engine::startRoutine(Component* owner, Routine routine) {
  // The handle is now owned here, so each path below must destroy it or store it in a state.
  Routine::Handle h = routine.release();
  if (!h) return;
  if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    log::warn("routine not started: '{}' is inactive", owner->name());
    h.destroy();
    return;
  }
  auto state = std::make_unique<RoutineState>();
  state->owner = owner;
  state->ownerRaw = owner;
  state->root = state->current = h;
  h.promise().state = state.get();
  // Kept apart from the list, which may reallocate if the routine starts others before its first
  // wait; the state itself does not move.
  RoutineState* raw = state.get();
  impl_->routines.push_back(std::move(state));
  raw->resume();
}

void Engine::suspendRoutine(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> until) {
  s->wait = kind;
  s->until = until ? std::move(until) : nullptr;
  switch (kind) {
    case WaitKind::ScaledTime:
      s->due = time_.time + seconds;
      break;
    case WaitKind::RealTime:
      s->due = time_.realtimeSinceStartup + seconds;
      break;
    default:
      s->due = 0;
      break;
  }
  // The earliest step or frame for resuming. A routine that waits for the next frame during
  // update() in frame 10 gets 11, so the pass right after update skips it; a wait for the end of
  // the frame gets 10 and ends in the same frame.
  s->notBefore = kind == WaitKind::FixedStep    ? impl_->fixedStepCount + 1
                 : kind == WaitKind::EndOfFrame ? time_.frameCount
                                                : time_.frameCount + 1;
}

void Engine::routineFinished(RoutineState* s) { s->finished = true; }

void Engine::stopRoutines(const Component* owner) {
  for (auto& r : impl_->routines) {
    if (r->ownerRaw != owner || r->finished) continue;
    // A coroutine may be destroyed only while suspended, so a running one is just flagged.
    if (r->running) {
      r->stopRequested = true;
    } else {
      r->finished = true;
      if (r->root) r->root.destroy();
      // Cleared so that the engine's destructor does not destroy the handle again.
      r->root = r->current = {};
    }
  }
}

void Engine::resumeRoutines(WaitKind phase) {
  PROFILE_SCOPE("routines");
  auto& list = impl_->routines;
  impl_->routinePassDepth++;
  for (size_t i = 0; i < list.size(); ++i) {
    RoutineState* s = list[i].get();
    if (s->finished || s->running) continue;
    // The owner is gone, so its routines are matched by the raw pointer, which is compared and not
    // followed.
    if (!s->owner) {
      stopRoutines(s->ownerRaw);
      continue;
    }
    bool ready = false;
    switch (s->wait) {
      case WaitKind::FixedStep:
        ready = phase == WaitKind::FixedStep && impl_->fixedStepCount >= s->notBefore;
        break;
      case WaitKind::EndOfFrame:
        ready = phase == WaitKind::EndOfFrame && time_.frameCount >= s->notBefore;
        break;
      case WaitKind::NextFrame:
        ready = phase == WaitKind::NextFrame && time_.frameCount >= s->notBefore;
        break;
      case WaitKind::ScaledTime:
        // Timed waits share the NextFrame pass. The frame test keeps even a wait of zero seconds
        // from ending in the frame where it began.
        ready = phase == WaitKind::NextFrame && time_.frameCount >= s->notBefore &&
                time_.time + kTimeEpsilon >= s->due;
        break;
      case WaitKind::RealTime:
        ready = phase == WaitKind::NextFrame && time_.frameCount >= s->notBefore &&
                time_.realtimeSinceStartup + kTimeEpsilon >= s->due;
        break;
      case WaitKind::Until:
        // The condition is tested last, so it is not called in other phases or before its first
        // allowed frame.
        ready = phase == WaitKind::NextFrame && time_.frameCount >= s->notBefore && s->until && s->until();
        break;
      case WaitKind::None:
        break;
    }
    if (ready) s->resume();
  }
  // Erasing in a nested pass would shift the entries under the index of the outer one.
  if (--impl_->routinePassDepth == 0)
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& r) { return r->finished; }), list.end());
}

// --- destruction ---------------------------------------------------------------------

void Engine::destroy(Object* o, float delay) {
  if (!o || o->destroyPending_) return;
  if (delay > 0) {
    // The object is not marked pending yet, so an immediate destroy can still overtake the delayed
    // one.
    impl_->delayed.push_back({{o, o->aliveToken()}, time_.time + delay});
    return;
  }
  o->destroyPending_ = true;
  if (auto* g = dynamic_cast<GameObject*>(o)) {
    // Marks the whole subtree so that later requests for a child are ignored; only the root is
    // queued, since destroyNow takes its children along.
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
      GameObject* x = stack.back();
      stack.pop_back();
      x->destroyPending_ = true;
      for (Transform* k : x->transform().children()) stack.push_back(k->gameObject());
    }
  }
  impl_->doomed.push_back({o, o->aliveToken()});
}

void Engine::destroyImmediate(Object* o) {
  if (!o) return;
  if (auto* g = dynamic_cast<GameObject*>(o))
    destroyNow(g);
  else if (auto* c = dynamic_cast<Component*>(o))
    destroyNow(c);
}

void Engine::processDestroys() {
  PROFILE_SCOPE("destroy");
  auto& delayed = impl_->delayed;
  for (size_t i = 0; i < delayed.size();) {
    if (!*delayed[i].what.alive) {
      delayed.erase(delayed.begin() + static_cast<long>(i));
    } else if (time_.time + kTimeEpsilon >= delayed[i].due) {
      Object* o = delayed[i].what.object;
      delayed.erase(delayed.begin() + static_cast<long>(i));
      // Moves the object to the doomed list, which is worked off below in the same call.
      destroy(o, 0);
    } else {
      ++i;
    }
  }
  // Callbacks may doom more objects; these land in the fresh list and go in the next pass, up to
  // 16 per frame, and the rest wait.
  for (int pass = 0; pass < 16 && !impl_->doomed.empty(); ++pass) {
    std::vector<Impl::Doomed> list;
    list.swap(impl_->doomed);
    for (auto& d : list) {
      if (!*d.alive) continue;
      destroyImmediate(d.object);
    }
  }
}

void Engine::destroyNow(Component* c) {
  GameObject* g = c->gameObject();
  if (c->live_) {
    // Cleared before the callback, so that a nested destroy or refresh does not see it as live and
    // deliver onDisable twice.
    c->live_ = false;
    c->onDisable();
  }
  if (c->awoken_) {
    c->awoken_ = false;
    c->onDestroy();
  }
  stopRoutines(c);
  auto& list = g->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  // Dropping the entry frees the component, whose destructor unregisters it; c must not be used
  // after this.
  if (it != list.end()) list.erase(it);
}

void Engine::destroyNow(GameObject* g) {
  // Collect the subtree (parents first), tell every component, then delete children first.
  std::vector<GameObject*> tree{g};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* k : tree[i]->transform().children()) tree.push_back(k->gameObject());
  // Callbacks below may destroy members of the tree, so each is checked through its token before
  // its pointer is used.
  std::vector<std::shared_ptr<bool>> alive;
  for (GameObject* x : tree) {
    x->destroyPending_ = true;
    alive.push_back(x->aliveToken());
  }
  for (size_t i = 0; i < tree.size(); ++i) {
    if (!*alive[i]) continue;
    for (size_t j = 0; j < tree[i]->components_.size(); ++j) {
      Component* c = tree[i]->components_[j].get();
      if (c->live_) {
        c->live_ = false;
        c->onDisable();
      }
      // Comes after onDisable so that routines started there are stopped too.
      stopRoutines(c);
    }
  }
  // A separate pass, so each onDestroy runs after the whole subtree has been told of onDisable.
  for (size_t i = 0; i < tree.size(); ++i) {
    if (!*alive[i]) continue;
    for (size_t j = 0; j < tree[i]->components_.size(); ++j) {
      Component* c = tree[i]->components_[j].get();
      if (c->awoken_) {
        c->awoken_ = false;
        c->onDestroy();
      }
    }
  }
  // Parents come first in the list, so walking it backwards deletes children before them. Testing
  // before the decrement keeps the unsigned index from wrapping at zero.
  for (size_t i = tree.size(); i-- > 0;) {
    if (!*alive[i]) continue;
    GameObject* x = tree[i];
    if (Scene* s = x->scene()) {
      auto owned = s->release(x);
      owned.reset();
    } else {
      delete x;  // never owned by a scene (should not happen)
    }
  }
}

void Engine::compact() {
  size_t w = 0;
  for (size_t r = 0; r < components_.size(); ++r) {
    if (!components_[r]) continue;
    // Keeps the order and renews the slots: A, null, B becomes A, B, and B moves from slot 2 to 1.
    // This must not run inside a loop over the components, whose index would then skip some.
    components_[w] = components_[r];
    components_[w]->engineSlot_ = static_cast<int>(w);
    ++w;
  }
  components_.resize(w);
}

}  // namespace rf
