#pragma once
// Rigidbody: puts its object under physics. Colliders on the object and on
// descendants without a body of their own make up its shape.
//
// The body exists while the component is active and enabled (onEnable creates
// it at the object's pose, onDisable removes it). Settings may be changed any
// time; before the body exists they are kept and applied on creation.
//
// Transforms: after each physics step a dynamic body writes its pose into its
// transform. Moving the transform yourself teleports a dynamic body at the
// next step; a kinematic body follows its transform with a velocity, so it
// pushes dynamic bodies on its way.
//
// Forces follow rf::ForceMode and act at the next physics step; a force added
// once acts for one step. Adding a force wakes a sleeping body; a kinematic body
// ignores forces.
#include <limits>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics_types.h"

namespace rf {

class PhysicsSystem;
class PhysicsWorld;

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float kg);
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);
  bool isKinematic() const { return isKinematic_; }
  // Becoming kinematic drops the motion; becoming dynamic keeps the pose.
  void setIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  int constraints() const { return constraints_; }  // RigidbodyConstraints bits
  void setConstraints(int freezeFlags);
  // 0 discrete; anything else sweeps fast motion (the default here is 1).
  int collisionDetectionMode() const { return collisionDetectionMode_; }
  void setCollisionDetectionMode(int mode);
  float maxAngularVelocity() const { return maxAngularVelocity_; }  // rad/s, default 7
  void setMaxAngularVelocity(float radiansPerSecond);

  vec3 velocity() const;  // of the centre of mass, units/s
  void setVelocity(const vec3& v);
  vec3 angularVelocity() const;  // rad/s, world axes
  void setAngularVelocity(const vec3& w);
  vec3 getPointVelocity(const vec3& worldPoint) const;

  // Centre of mass relative to the object's pivot, along the object's axes in world
  // units (its scale already applied), the same for get and set; follows the
  // colliders unless set.
  vec3 centerOfMass() const;
  void setCenterOfMass(const vec3& local);
  void resetCenterOfMass();
  vec3 worldCenterOfMass() const;
  vec3 inertiaTensor() const;  // diagonal, body frame

  // The body's pose (equal to the transform's after each step).
  vec3 position() const;
  quat rotation() const;
  // Where the body is drawn this frame: between the poses before and after the last
  // step, by how far the clock has run into the next one. Physics steps at 50 Hz
  // under 60 Hz frames; drawing the stepped pose would repeat every sixth frame.
  Pose renderPose() const;
  // Kinematic: move there during the next step (pushing what is in the way);
  // dynamic: teleport. The transform follows after the step.
  void movePosition(const vec3& position);
  void moveRotation(const quat& rotation);

  void addForce(const vec3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const vec3& localForce, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const vec3& force, const vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(const vec3& torque, ForceMode mode = ForceMode::Force);
  // A damped spring on this body for the next step, worked out before every substep
  // (PhysicsWorld::addSpringPull): a point fixed on `probe` (world position now) pulled
  // toward `goal` with `stiffness` N per unit, less `damping` N per unit/s of the
  // probe's velocity (this body's with dampTarget), all times `scale`; the stretch
  // counts up to maxStretch.
  void addSpringPull(const Rigidbody& probe, const vec3& anchorWorld, const vec3& goal, float stiffness,
                     float damping, float scale = 1, bool limitDamping = false, bool dampTarget = false,
                     float maxStretch = std::numeric_limits<float>::infinity());
  void addRelativeTorque(const vec3& localTorque, ForceMode mode = ForceMode::Force);
  // Outside pushes so far: by how much the forces, torques and impulses added through
  // this component would have changed the body's speed (units/s) and spin (rad/s) had
  // nothing else acted, each push's magnitude summed (a force for one fixed step). This
  // is what hazards and scripts push with; a figure's own pins and settling go to the
  // world directly and spring pulls are apart, so neither counts. Read it before and
  // after a stretch of play to know whether anything pushed the body in between.
  float pushedSpeed() const { return pushedSpeed_; }
  float pushedSpin() const { return pushedSpin_; }
  // strength * (1 - d/radius) away from `centre` (d to the centre of mass),
  // nothing beyond the radius, full strength for radius 0. The push direction
  // starts `upwardsModifier` below the centre.
  void addExplosionForce(float strength, const vec3& centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void sleep();
  void wakeUp();
  bool isSleeping() const;

  // Engine side: the body in the physics server (null while there is none).
  BodyId handle() const { return id_; }

  void onEnable() override;
  void onDisable() override;
  static void reflect(TypeBuilder<Rigidbody>& t);

 private:
  friend class PhysicsSystem;
  PhysicsWorld* world() const;
  void applySettings();  // pushes fields changed behind the setters' back
  void notePush(const vec3& force, const vec3& torque, ForceMode mode);

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int constraints_ = 0;
  int collisionDetectionMode_ = 1;
  float maxAngularVelocity_ = 7.0f;
  float pushedSpeed_ = 0, pushedSpin_ = 0;

  // Values last handed to the server, to notice reflected writes.
  struct Applied {
    float mass, drag, angularDrag, maxAngularVelocity;
    bool useGravity, isKinematic;
    int constraints, collisionDetectionMode;
  } applied_{};

  PhysicsSystem* system_ = nullptr;
  BodyId id_;
  uint64_t seenVersion_ = 0;  // transform version after our last write
  const void* seenParent_ = nullptr;
  int depth_ = 0;
  Rigidbody* parentBody_ = nullptr;  // body on the transform's direct parent, if any
  bool unitScale_ = false;           // no scale on this transform and above
  Pose pose_;                        // written this step (syncOut)
  Pose prevPose_;                    // at the start of this step
  bool stepped_ = false;             // pose_ and prevPose_ are both set
  bool drawnBetween_ = false;        // transform holds drawnPose_ until endFrame
  Pose drawnPose_;
  bool movedByUser_ = false;  // transform changed since the last step
  bool pendingMove_ = false;
  vec3 movePosition_{0.0f};
  quat moveRotation_{1, 0, 0, 0};
};

}  // namespace rf
