#pragma once
// System: an engine module (physics, rendering, audio, input, ui, animation, puppets)
// that the frame loop calls at fixed points. Every hook is optional. Within one hook,
// systems run by ascending order().
namespace rf {

class System {
 public:
  virtual ~System() = default;
  virtual int order() const { return 0; }

  virtual void beginFrame() {}           // 1. read input and window events
  virtual void fixedStep(float dt) {}    // 4. after every fixedUpdate: pinning, physics, events
  virtual void afterUpdate(float dt) {}  // 6. animation and IK, before lateUpdate
  virtual void render() {}               // 7. draw the frame (skipped systems no-op headless)
  virtual void present() {}              // 7. after onGUI: draw the overlay, swap
  virtual void endFrame() {}             // 7. after end-of-frame waits and destruction
  virtual void sceneUnloading() {}       // before a scene's objects are destroyed
  // After the old scene's objects are gone, before the new scene's wake: a level's
  // simulation depends only on its own scene, input and seed, so what a system keeps
  // per scene (solver state, caches, orderings) starts afresh here.
  virtual void sceneStarting() {}
  virtual void sceneLoaded() {}          // after a new scene became active
};

}  // namespace rf
