#pragma once
// Puppet: the active ragdoll of one figure. It holds an ordered array of muscles; each
// muscle is a physical body (Rigidbody, usually with a ConfigurableJoint to its parent
// muscle's body) and the animated target node it follows. Body pivots coincide with
// their targets' pivots in the rest pose.
//
// Every fixed step, before the physics step (PuppetSystem), each connected muscle is
// pulled toward its target's pose; pin_math.h gives the formula for the weight
//     w = clamp01(pinWeight)^pinPow * strength / (1 + d^2 * pinDistanceFalloff).
// After animation each frame, the target nodes (the visible figure) are blended from
// their animated pose toward the physical pose by mappingWeight (0 = animation,
// 1 = physics); disconnected muscles always show their physical pose. With
// fixTargetTransforms the target nodes get their animated local pose back at the start
// of every frame, so mapping never feeds into the next frame's animation.
//
// Disconnecting a muscle removes its joint to the parent and stops pinning it and
// every muscle below it (they stay joined to each other: one loose piece). Explode
// also removes the joints inside that piece. Deactivate switches the piece's objects
// off (bodies and target nodes). Nothing reconnects a muscle.
//
// Following the body (followBody): before pinning, every fixed step, the target
// skeleton's root (the parent of the root muscle's target) is placed for where the
// physical figure is, so the pose is always asked of the figure where it is, never
// where it started (puppet_follow.cpp):
//   in the air     the root muscle's target sits on its body, moved on by the figure's
//                  velocity and the root's spin over the step: the pose shapes the
//                  limbs about the pelvis without holding the figure back;
//   on the ground  once the figure is slower than 1 unit/s with something within 1.3 x
//                  the pose's pelvis height below the root muscle, the placement is
//                  fixed in the world: from the pose as it lies there, it turns upright
//                  over getUpTime seconds to stand at that spot facing the body's
//                  heading. It stays fixed while the figure stands, so a pinned figure
//                  holds its place; it goes back to the air placement when nothing is
//                  below, the root muscle is pushed 0.5 units off its target or the
//                  figure goes limp (pin weight < 0.1, as while it is held). In the air nothing is pinned: a flung figure
//                  flies as a ragdoll and lands as one.
// A figure starts standing where the scene put its skeleton, in its first animated pose:
// the first mapping places the connected bodies on their animated targets (a seated
// rider is drawn seated from the first frame, not pulled into the seat over frames).
//
// Joint pre-solve: after pinning, a fixed step whose velocities (pushes included) would
// tear a locked joint apart faster than 4 units/s first gets the impulses of all the
// figure's locked joints and resting contacts solved exactly at once, aiming to close
// jointErrorReduction of any joint gap per step (puppet_presolve.cpp says why).
// Off when jointErrorReduction < 0, the default: since the physics world substeps
// and projects joint gaps closed, the pre-solve only pushed limbs into the floor
// (its raised inertias share an impact out as sliding; docs/physics.md).
//
// Scene fields: bodies and targets (lists in muscle order, equal length), the weights,
// internalCollisions (false: the figure's own colliders ignore each other),
// jointErrorReduction, holdDrag (how fast a steadied figure's limbs slow down).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class ConfigurableJoint;
class PhysicsWorld;
class Rigidbody;

enum class DisconnectMode { Sever = 0, Explode = 1 };

struct Muscle {
  Ref<Rigidbody> body;
  Ref<GameObject> target;
  Ref<ConfigurableJoint> joint;  // on the body's object, to the parent muscle's body
  int parent = -1;
  std::vector<int> children;
  float strength = 1;  // multiplies the pin weight
  bool connected = true;
  // Rest relation to the parent body (captured by setupMuscles from the build pose):
  // this body's rotation in the parent's frame, and the joint anchor in the parent's
  // frame, in unscaled local units.
  quat restRotation{1, 0, 0, 0};
  vec3 connectedAnchor{0};
  // Animated local pose of the target, captured after animation each frame.
  vec3 animatedPosition{0};
  quat animatedRotation{1, 0, 0, 0};
  bool captured = false;
};

class Puppet : public Behaviour {
 public:
  // Scene fields.
  float pinWeight = 1;
  float mappingWeight = 1;
  float pinPow = 4;
  float pinDistanceFalloff = 5;
  bool fixTargetTransforms = true;
  bool internalCollisions = false;
  float jointErrorReduction = -1;  // pre-solve off: substeps and projection hold the joints
  bool followBody = true;
  float getUpTime = 0.8f;  // seconds
  // Per second: while `steadied` is set (by the drag controller, while a finger holds
  // the figure still) every connected limb's speed and spin fall by this share each
  // second, as a hand steadies a hanging dummy; nothing else damps its swing. The fall
  // (speed along gravity) is left alone: slowed too, a figure lifted sideways sinks
  // into its hanging pose at g / holdDrag and takes seconds to get there. Once no limb
  // is faster than calmSpeed (units/s) the figure has found its pose, and everything
  // slows by calmDrag instead, each joint turns only against more than calmFriction
  // N m (so a creeping leg or back stops where it is), and every limb is braked by
  // calmBrake units/s per second and calmSpinBrake rad/s per second, substep by
  // substep and never past a standstill (PhysicsWorld::addBrake): a friction against
  // the world that holds the calm figure against a steady push weaker than that (a
  // limb's own weight twice over), which no drag can.
  float holdDrag = 8;
  float calmSpeed = 0.7f;
  float calmDrag = 40;
  float calmFriction = 2;
  float calmBrake = 20;
  float calmSpinBrake = 100;
  bool steadied = false;
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<Ref<GameObject>> targets;

  Puppet();
  ~Puppet() override;

  int muscleCount() const { return static_cast<int>(muscles_.size()); }
  const Muscle& muscle(int i) const { return muscles_[static_cast<size_t>(i)]; }
  Muscle& muscle(int i) { return muscles_[static_cast<size_t>(i)]; }
  // Muscle index of a body (or of the object carrying it), -1 when not a muscle.
  int muscleIndex(const Rigidbody* body) const;
  int muscleIndex(std::string_view name) const;

  // Replaces muscle i's animated target node.
  void setMuscleTarget(int i, GameObject* target);

  // Bad indices are logged and ignored.
  void disconnectMuscleRecursive(int index, DisconnectMode mode = DisconnectMode::Sever,
                                 bool deactivate = false);
  bool isConnected(int index) const;

  // Rebuilds the muscle array from `bodies` and `targets` (awake does this; call it
  // after changing those lists in code).
  void setupMuscles();

  // --- called by the PuppetSystem ---
  void restoreTargets();          // frame start, when fixTargetTransforms
  void pin(float dt);             // each fixed step, before physics
  void map();                     // after animation: capture the animated pose, then blend
  void presolveJoints(float dt);  // each fixed step, after pin()
  // Whether the target placement is fixed on the ground, and how far it has turned from
  // lying (0) to standing (1).
  bool onGround() const { return onGround_; }
  float getUpProgress() const { return getUp_; }

  void awake() override;
  void onEnable() override;
  void start() override;
  static void reflect(TypeBuilder<Puppet>& t);

 private:
  bool applyInternalCollisions();
  void followTargets(float dt);
  void settle(float dt);
  void placeBodiesOnPose();
  void setJointFriction(float torque);
  // The figure's own velocity change on one of its bodies, given to the world directly:
  // it is not an outside push (Rigidbody::pushedSpeed).
  static void steer(PhysicsWorld& world, const Rigidbody& rb, const vec3& dv, const vec3& dw);
  bool groundBelow(const vec3& from, float reach, float& groundY) const;
  void collect(int index, std::vector<int>& out) const;
  void severFrom(int index) { disconnectMuscleRecursive(index); }
  void explodeFrom(int index) { disconnectMuscleRecursive(index, DisconnectMode::Explode); }

  struct Presolver;
  std::unique_ptr<Presolver> presolver_;
  std::vector<Muscle> muscles_;
  std::vector<int> mapOrder_;  // parents before children
  std::vector<int> scratch_;
  bool collisionsApplied_ = false;
  bool followStarted_ = false;
  bool posed_ = false;  // the bodies were placed on the first animated pose
  bool onGround_ = true;
  float getUp_ = 1;
  float jointFriction_ = 0;  // N m now set on the joints
  vec3 lyingPosition_{0}, standingPosition_{0};
  quat lyingRotation_{1, 0, 0, 0}, standingRotation_{1, 0, 0, 0};
};

}  // namespace rf
