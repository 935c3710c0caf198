#pragma once
// PhysicsSystem: the engine module that owns the physics server and ties it to
// the components. Once per fixed step (after every fixedUpdate and after
// systems of lower order, such as puppet pinning) it
//   1. applies constant forces, picks up transforms moved from outside
//      (teleporting dynamic bodies, moving kinematic ones) and settings written
//      through reflection,
//   2. runs one physics step,
//   3. writes dynamic bodies' poses into their transforms (parents first),
//   4. delivers trigger, then contact events to the behaviours of both
//      colliders' objects and of their bodies' objects where those differ.
// Events go to every component of an active object, enabled or not, so a
// callback can enable a behaviour in response. A callback may destroy,
// deactivate or move objects: destruction is deferred by the engine, and a
// collider switched off during delivery still has its end events delivered
// in the same pass.
#include <cstdint>
#include <vector>

#include "engine/core/system.h"
#include "engine/physics/physics_world.h"

namespace rf {

class Collider;
class ConfigurableJoint;
class ConstantForce;
class GameObject;
class Rigidbody;

class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  int order() const override { return 100; }
  void fixedStep(float dt) override;
  // Dynamic bodies are drawn between their last two step poses (render) and put back
  // on their stepped pose afterwards (endFrame), so game code only sees stepped poses.
  void render() override;
  void endFrame() override;
  void sceneUnloading() override { unloading_ = true; }
  void sceneLoaded() override { unloading_ = false; }
  // The old scene's bodies are gone: the physics server starts afresh.
  void sceneStarting() override;

  PhysicsWorld& world() { return world_; }
  bool dispatching() const { return dispatching_; }

  // The current engine's system: get() creates it on first use, find() never does.
  static PhysicsSystem& get();
  static PhysicsSystem* find();

  // --- used by the physics components ---
  void addBody(Rigidbody* rb);
  void removeBody(Rigidbody* rb);
  void addCollider(Collider* c);
  void removeCollider(Collider* c);
  void addJoint(ConfigurableJoint* j);
  void removeJoint(ConfigurableJoint* j);
  void addConstantForce(ConstantForce* f);
  void removeConstantForce(ConstantForce* f);
  // Re-finds the attached body of every collider at or below `root`.
  void rebindColliders(GameObject* root);
  // Delivers events queued since the last delivery (end events of colliders
  // switched off outside a step). No-op while a delivery runs.
  void flushEvents();

 private:
  void syncIn();
  void syncOut();
  void writePose(Rigidbody* rb, const Pose& p, const Pose* parentPose);
  bool interpolating_ = false;
  void deliver();
  void sortBodies();

  PhysicsWorld world_;
  std::vector<Rigidbody*> bodies_;  // parents before children
  std::vector<Collider*> colliders_;
  std::vector<ConfigurableJoint*> joints_;
  std::vector<ConstantForce*> forces_;
  size_t contactCursor_ = 0, triggerCursor_ = 0;
  bool dispatching_ = false;
  bool unloading_ = false;
  bool bodiesUnsorted_ = false;
};

void registerPhysicsTypes();

}  // namespace rf
