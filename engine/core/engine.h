#pragma once
// Engine: one per run (or per test). Owns scenes, time, scheduling and systems, and
// runs the frame:
//  1. systems' beginFrame (input, window events, app pause)
//  2. a pending scene load takes effect
//  3. start of components that have not started
//  4. fixed steps while the scaled accumulator holds 0.02 s: fixedUpdate of all,
//     systems' fixedStep (puppet pinning, one physics step, contacts, triggers),
//     fixed-step waits
//  5. update of all; routines waiting on frames, time or predicates; delayed calls
//  6. systems' afterUpdate (animation, IK); lateUpdate of all
//  7. systems' render, onGUI of all, systems' present, end-of-frame waits,
//     deferred destruction, systems' endFrame
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/system.h"
#include "engine/core/time.h"

namespace rf {

class Component;
class GameObject;
class Object;
class Behaviour;

class Engine {
 public:
  // Without a clock the engine runs on the virtual 1/60 s clock.
  explicit Engine(std::unique_ptr<Clock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  void frame();
  void runFrames(int n);
  // Runs frames until this much real (clock) time has passed.
  void runSeconds(double seconds);
  // Fixed steps run since the engine was made.
  long fixedStepCount() const;

  SceneManager& scenes() { return *scenes_; }
  TimeState& time() { return time_; }
  void setClock(std::unique_ptr<Clock> clock);
  bool headless() const { return headless_; }
  void setHeadless(bool h) { headless_ = h; }

  template <class T>
  T& system() {
    if (T* t = findSystem<T>()) return *t;
    auto s = std::make_unique<T>();
    T& ref = *s;
    addSystem(std::move(s));
    return ref;
  }
  template <class T>
  T* findSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    for (auto& s : newSystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  // A system added while the frame walks the systems joins at the end of the frame.
  void addSystem(std::unique_ptr<System> s);
  const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

  // All live components in creation order (null slots for destroyed ones).
  const std::vector<Component*>& components() const { return components_; }

  // Destruction is deferred to the end of the frame (delay in scaled seconds).
  void destroy(Object* o, float delay = 0);
  void destroyImmediate(Object* o);

  // Delivers onApplicationPause to every live component.
  void setApplicationPaused(bool paused);

  // While held, objects built into a scene do not run awake/onEnable (scene loads,
  // template copies); releasing the last hold refreshes what was built.
  void holdLifecycle();
  void releaseLifecycle(const std::vector<GameObject*>& roots);
  bool lifecycleHeld() const { return lifecycleHolds_ > 0; }
  // Scene that GameObject::create targets (the scene being built, else the active one).
  Scene* targetScene() const;

  // --- used by Component / Behaviour / Routine ---
  void registerComponent(Component* c);
  void unregisterComponent(Component* c);
  void queueStart(Component* c);
  void invoke(Behaviour* b, std::string_view method, double delay, double repeat);
  void cancelInvoke(const Behaviour* b, std::string_view method);  // empty = all
  bool isInvoking(const Behaviour* b, std::string_view method) const;
  void startRoutine(Component* owner, Routine routine);
  void stopRoutines(const Component* owner);
  void suspendRoutine(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> until);
  void routineFinished(RoutineState* s);

 private:
  friend class SceneManager;
  struct Impl;
  void runStarts();
  void fixedSteps();
  void resumeRoutines(WaitKind phase);
  void runInvokes();
  void processDestroys();
  void destroyNow(GameObject* g);
  void destroyNow(Component* c);
  void compact();
  void mergeNewSystems();
  // A scene load, between the old scene's teardown and the new one's wake-up: the
  // fixed-step accumulator, the random stream and every system start afresh.
  void startScene();
  template <class F>
  void eachSystem(F&& f) {
    ++walkingSystems_;
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    --walkingSystems_;
  }

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::unique_ptr<System>> newSystems_;
  int walkingSystems_ = 0;
  std::vector<Component*> components_;
  std::vector<Ref<Component>> startQueue_;
  TimeState time_;
  bool headless_ = true;
  int lifecycleHolds_ = 0;
  Scene* buildTarget_ = nullptr;
  std::unique_ptr<Impl> impl_;
  Engine* previous_ = nullptr;
};

}  // namespace rf
