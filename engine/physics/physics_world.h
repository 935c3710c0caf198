#pragma once
// rf::PhysicsWorld: the physics server. It owns the Bullet world and hands out
// handles (index + generation) to bodies, colliders and joints. Every setter
// checks its values first: NaN, infinite or out-of-range input is logged with
// the body's or collider's name and ignored, leaving the old state.
//
// Frames: a body's pose is the pose of its object's pivot. A collider on a
// body has a pose local to that pivot; a static collider (no body) has a world
// pose. Shapes come in their final, already scaled size.
//
// Stepping: step() runs one fixed step of fixedDeltaTime(), as Config::substeps
// Bullet substeps. Forces added since the last step act during it. After the solver the touching
// collider pairs are gathered, de-duplicated and compared with the previous
// step's to give Begin/Stay/End contact and trigger events (a Begin carries the
// impulse of the whole impact, see ContactEvent); the events stay
// readable until the start of the next step. Destroying or disabling a collider
// ends its pairs at once: their End events are appended to the current lists.
//
// Continuous collision: bodies flagged `continuous` are swept each step (a
// sphere of 0.6 x the shape's smallest half size, once they move more than half
// of it; a body of several colliders sweeps each of its parts), so fast small
// bodies do not pass through thin walls.
//
// Not thread-safe; everything runs on the main thread. No call may be made
// from inside step() (nothing calls out of it).
#include "engine/physics/physics_types.h"

#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace rf {

struct ColliderDesc {
  ShapeDesc shape;
  BodyId body;  // null: a static collider
  Pose pose;    // local to the body's pivot, or world when static
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;  // 0..31
  PhysicsMaterial material;
  uint64_t user = 0;
};

// A damped spring that pulls a body through the next step, worked out again before
// every substep from the bodies as they move: F = scale * (u * L * stiffness - D),
// with L and u the distance and direction from the anchor (a point fixed on the probe
// body) to the goal, and D = the probe's velocity * damping (no longer than
// L * stiffness when limitDamping). F acts on the target body's centre of mass.
// With dampTarget, D is worked out from the target's velocity instead: a pull on one
// body steered by where another one is (the upper arm pulled by the hand's stretch)
// damped by the probe's speed pumps the swing of the limbs between them.
// L counts up to maxStretch: farther away the pull is no stronger.
// Worked out once per step, a stiff or strongly damped spring overshoots on a light
// limb and throws it back and forth ever harder.
struct SpringPull {
  BodyId probe;
  glm::vec3 anchor{0.0f};  // in the probe body's frame (its pose, not its centre of mass)
  glm::vec3 goal{0.0f};    // world
  float stiffness = 0;     // N per unit of stretch
  float damping = 0;       // N per unit/s of the probe's velocity
  float scale = 1;
  bool limitDamping = false;
  bool dampTarget = false;
  float maxStretch = std::numeric_limits<float>::infinity();
};

class PhysicsWorld {
 public:
  struct Config {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedDeltaTime = 0.02f;
    // Engine-wide cap on linear speed (units/s), applied before and after
    // each step. Large enough for hazard pushes of 200 units/s.
    float maxSpeed = 250.0f;
    // Two solid colliders count as touching below this separation.
    float contactOffset = 0.01f;
    // Bullet steps per fixed step (each dt / substeps), and solver iterations per
    // substep. Game code still sees one step of fixedDeltaTime: forces added before
    // it act over all its substeps, and contact impulses and touching pairs add up
    // over them. Chosen with ragfling-bench fling/tracks (docs/physics.md).
    int substeps = 16;
    int solverIterations = 10;
    // Passes of the position projection after each substep (0: off): locked joints
    // and overlaps with static colliders left by the solver are closed by moving the
    // bodies, leaving velocities alone (physics_projection.cpp).
    int projectionIterations = 4;
    // After the last substep's projection: rounds of a fresh contact search and the
    // projection again (each only while the one before moved a body). The projection
    // reads the overlaps the substep's search found before its solve, but it also
    // moves and turns the bodies: a limb drawn after its joint, or a spinning foot
    // pushed out of a wall by one corner, can end the step deep in a wall at a point
    // the search never saw, and that is the pose the frame draws.
    int finalContactRounds = 5;
    // Use a soft-rigid Bullet world so soft bodies can share it.
    bool softBodies = false;
  };

  PhysicsWorld();
  explicit PhysicsWorld(const Config& config);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- world settings
  void setGravity(glm::vec3 g);
  glm::vec3 gravity() const;
  void setQueriesHitTriggers(bool hit);  // default true
  bool queriesHitTriggers() const;
  // Stay events for solid contacts (trigger stays are always reported).
  void setReportContactStay(bool report);  // default true
  bool reportContactStay() const;
  void setMaxSpeed(float unitsPerSecond);
  float maxSpeed() const;
  float fixedDeltaTime() const;
  // The step length; drag is tuned to it, so changing it re-tunes every body.
  void setFixedDeltaTime(float seconds);
  int substeps() const;
  void setSubsteps(int n);  // 1..64

  // ---- bodies
  BodyId createBody(const BodyDesc& desc, std::string_view name = {});
  // Colliders on the body become static at their current world pose (the
  // caller usually re-attaches them); joints on the body are destroyed.
  void destroyBody(BodyId id);
  bool valid(BodyId id) const;

  Pose bodyPose(BodyId id) const;
  // Teleport: no velocity is derived from the jump. Wakes the body.
  void teleportBody(BodyId id, const Pose& pose);
  // Kinematic bodies: reach `pose` during the next step, pushing dynamic
  // bodies on the way. On a dynamic body this is a teleport.
  void moveKinematic(BodyId id, const Pose& pose);

  void setMass(BodyId id, float mass);
  float mass(BodyId id) const;
  void setDrag(BodyId id, float drag);
  float drag(BodyId id) const;
  void setAngularDrag(BodyId id, float drag);
  float angularDrag(BodyId id) const;
  // Becoming kinematic drops the body's motion; becoming dynamic keeps the
  // pose and starts at rest. Touching pairs carry on without new Begin events.
  void setKinematic(BodyId id, bool kinematic);
  bool isKinematic(BodyId id) const;
  void setUseGravity(BodyId id, bool use);
  bool useGravity(BodyId id) const;
  void setContinuous(BodyId id, bool continuous);
  bool continuous(BodyId id) const;
  void setConstraints(BodyId id, int freezeFlags);  // RigidbodyConstraints bits
  int constraints(BodyId id) const;
  void setMaxAngularVelocity(BodyId id, float radiansPerSecond);  // default 7
  float maxAngularVelocity(BodyId id) const;

  void setVelocity(BodyId id, glm::vec3 v);  // of the centre of mass
  glm::vec3 velocity(BodyId id) const;
  void setAngularVelocity(BodyId id, glm::vec3 w);  // radians per second
  glm::vec3 angularVelocity(BodyId id) const;
  glm::vec3 pointVelocity(BodyId id, glm::vec3 worldPoint) const;

  // Centre of mass in the body's local frame. By default it follows the
  // solid colliders (volume-weighted); setting it pins it until reset.
  void setCenterOfMass(BodyId id, glm::vec3 local);
  void resetCenterOfMass(BodyId id);
  glm::vec3 centerOfMass(BodyId id) const;
  glm::vec3 worldCenterOfMass(BodyId id) const;
  glm::vec3 inertiaTensor(BodyId id) const;  // diagonal, body frame

  // Forces wake a sleeping body; kinematic bodies ignore them.
  void addForce(BodyId id, glm::vec3 force, ForceMode mode = ForceMode::Force);
  // For the next step only, as a force is; kinematic targets ignore it.
  void addSpringPull(BodyId target, const SpringPull& pull);
  // For the next step only: a brake on the body, taking up to `deceleration` units/s
  // per second off its speed and `angularDeceleration` rad/s per second off its spin,
  // substep by substep, never past a standstill (a friction against the world, not a
  // drag: a drive weaker than the brake leaves the body still). Kinematic bodies
  // ignore it.
  void addBrake(BodyId id, float deceleration, float angularDeceleration);
  // Force at a world point: the force plus the torque (point - com) x force,
  // both in `mode`.
  void addForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 point, ForceMode mode = ForceMode::Force);
  // Torque modes: Force dw = I^-1 t dt, Impulse dw = I^-1 t,
  // VelocityChange dw = t, Acceleration dw = t dt.
  void addTorque(BodyId id, glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // Push away from `centre` with strength * (1 - d / radius) where d is the
  // distance from the centre to the body's centre of mass (radius 0: full
  // strength at any distance; beyond the radius nothing). The direction runs
  // from a point `upwardsModifier` below the centre to the centre of mass;
  // a body exactly there is pushed straight up.
  void addExplosionForce(BodyId id, float strength, glm::vec3 centre, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  void sleep(BodyId id);
  void wakeUp(BodyId id);
  bool isSleeping(BodyId id) const;

  uint64_t bodyUser(BodyId id) const;
  void setBodyUser(BodyId id, uint64_t user);

  // ---- colliders
  ColliderId createCollider(const ColliderDesc& desc, std::string_view name = {});
  void destroyCollider(ColliderId id);
  bool valid(ColliderId id) const;

  void setColliderShape(ColliderId id, const ShapeDesc& shape);
  // Move a collider: local to its body, or a world pose when static.
  void setColliderPose(ColliderId id, const Pose& pose);
  Pose colliderPose(ColliderId id) const;
  Pose colliderWorldPose(ColliderId id) const;
  // Attach to `body` at `localPose`, or make static at world `localPose`
  // when `body` is null.
  void attachCollider(ColliderId id, BodyId body, const Pose& localPose);
  BodyId colliderBody(ColliderId id) const;
  void setColliderEnabled(ColliderId id, bool enabled);
  bool colliderEnabled(ColliderId id) const;
  void setTrigger(ColliderId id, bool trigger);
  bool isTrigger(ColliderId id) const;
  void setColliderLayer(ColliderId id, int layer);
  int colliderLayer(ColliderId id) const;
  void setColliderMaterial(ColliderId id, const PhysicsMaterial& m);
  PhysicsMaterial colliderMaterial(ColliderId id) const;
  uint64_t colliderUser(ColliderId id) const;
  void setColliderUser(ColliderId id, uint64_t user);
  // World-space bounding box (min, max).
  std::pair<glm::vec3, glm::vec3> colliderBounds(ColliderId id) const;

  // Contacts between the two colliders are skipped while ignored. Touching
  // pairs end at once (End events).
  void setIgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
  bool isIgnoringCollision(ColliderId a, ColliderId b) const;

  // ---- joints
  JointId createJoint(const JointDesc& desc);
  void destroyJoint(JointId id);
  bool valid(JointId id) const;
  void setJointLimits(JointId id, const JointLimits& limits);
  // Friction in the joint's turning: each angular axis resists motion with up to
  // `torque` N m (a motor at zero speed, solved with the joint); 0 turns it off.
  void setJointFriction(JointId id, float torque);
  JointLimits jointLimits(JointId id) const;
  BodyId jointBody(JointId id) const;
  BodyId jointConnectedBody(JointId id) const;
  // World positions of the joint's pivot on its body and on the connected body (the
  // world anchor when there is none). A locked joint holds them together; how far
  // apart they are is how far the solver let it open.
  std::pair<glm::vec3, glm::vec3> jointPivots(JointId id) const;

  // ---- queries (see the layer constants in physics_types.h)
  // Every collider whose volume overlaps the sphere, in creation order.
  // Returns the count; `out` is cleared first.
  int overlapSphere(glm::vec3 centre, float radius, std::vector<ColliderId>& out,
                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Nearest hit along the ray (direction need not be unit; a zero direction
  // hits nothing).
  bool raycast(glm::vec3 origin, glm::vec3 direction, RayHit& hit, float maxDistance = 1e30f,
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

  // ---- stepping and events
  // Rebuilds Bullet's world, broadphase, dispatcher and solver and puts back what is in
  // the world now, in slot order; free slots are handed out lowest first from here on.
  // The broadphase tree and pair cache, contact manifolds, the solver's state and
  // Bullet's step remainder start from nothing, so what follows depends only on what
  // the world holds (a scene load calls it once the old scene is gone). Touching pairs
  // are forgotten: pairs that still touch begin again at the next step.
  void startAfresh();
  void step();
  std::span<const ContactEvent> contactEvents() const;
  std::span<const TriggerEvent> triggerEvents() const;
  void clearEvents();
  uint64_t stepCount() const;
  // Deepest overlap (units, >= 0) of the body's solid colliders with static colliders
  // as the body stands now, after the last step (a contact test, not the distances in
  // the manifolds, which the last substep's search found before its solve and
  // projection); 0 when it touches none.
  float staticPenetration(BodyId id) const;

  struct Stats {
    int bodies = 0;
    int colliders = 0;
    int joints = 0;
    int touchingPairs = 0;
  };
  Stats stats() const;

  // Engine-internal access (engine/physics/internal/bullet_world.h).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf
