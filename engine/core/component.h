#pragma once
// Component: a piece of an object. Behaviour: the base of game behaviours.
//
// Lifecycle (called by the engine, never from inside a physics step):
//  awake      once, when the object is first active in the hierarchy (even if disabled)
//  onEnable   every time the component becomes enabled and active in hierarchy
//  start      once, before its first update, on the frame after it was first enabled
//  fixedUpdate / update / lateUpdate   per frame order (engine.h)
//  onDisable  every time it stops being enabled and active (also before destroy)
//  onDestroy  once, when it is destroyed (only if it was awoken)
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "engine/core/ref.h"

namespace rf {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  bool compareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return live_; }
  bool started() const { return started_; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onAnimatorIK(int layer) {}
  virtual void onGUI() {}
  virtual void onApplicationPause(bool paused) {}

  // Checks that need the whole built file (a binding naming a method of another
  // object): adds (field, message) for each problem. Run by `ragfling-tool validate`.
  virtual void checkBuilt(std::vector<std::pair<std::string, std::string>>& problems) const {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // onEnable delivered and onDisable not yet
  bool started_ = false;
  bool startQueued_ = false;
  int engineSlot_ = -1;  // index in the engine's component list
};

class Routine;

// Behaviours add delayed calls by method name and routines; both belong to the
// behaviour: routines stop when its object is deactivated or it is destroyed.
class Behaviour : public Component {
 public:
  // Delayed calls run registered methods by name, in scaled game time.
  void invoke(std::string_view method, float delaySeconds);
  void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
  void cancelInvoke(std::string_view method);
  void cancelInvoke();
  bool isInvoking(std::string_view method) const;
  bool isInvoking() const;

  // Starts a routine: it runs at once up to its first wait.
  void startRoutine(Routine routine);
  void stopAllRoutines();
};

}  // namespace rf
