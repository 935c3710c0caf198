#pragma once
// The Bullet side of PhysicsWorld. Only engine .cpp files (and benchmarks and
// tests of the engine) include this.
#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace rf {

inline btVector3 toBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }
inline Pose toPose(const btTransform& t) { return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())}; }

namespace physics_detail {

// userIndex2 of every collision object we add.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

// Broadphase groups (a pair is tested when each side's group is in the
// other's mask). Static and kinematic solids never meet each other; triggers
// need a body on at least one side.
enum Group : int {
  kGroupDynamic = 1 << 0,
  kGroupStatic = 1 << 1,
  kGroupKinematic = 1 << 2,
  kGroupBodyTrigger = 1 << 3,
  kGroupStaticTrigger = 1 << 4,
};

struct BodyRec {
  uint32_t generation = 1;
  bool alive = false;
  std::string name;
  btRigidBody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;  // when the body needs one
  std::vector<uint32_t> solids;               // collider slots; compound child order
  std::vector<uint32_t> triggers;             // collider slots following the body
  std::vector<uint32_t> joints;               // joint slots touching this body
  glm::vec3 com{0.0f};                        // local centre of mass in use by rb
  glm::vec3 pinnedCom{0.0f};                  // set by the user (when comPinned)
  bool comPinned = false;
  glm::vec3 inertia{1.0f};
  float mass = 1.0f, drag = 0.0f, angularDrag = 0.05f;
  float maxAngularVelocity = 7.0f;
  bool kinematic = false, useGravity = true, continuous = true;
  int constraints = 0;
  bool shapeDirty = false;
  // Pending changes for the next step (velocity units: already divided by mass).
  glm::vec3 dv{0.0f}, accel{0.0f}, dw{0.0f}, angAccel{0.0f};
  bool pending = false;
  // A continuous force of the current step, acting substep by substep (frozen axes
  // already masked out); `steady` says whether there is one.
  glm::vec3 steadyAccel{0.0f}, steadyAngAccel{0.0f};
  bool steady = false;
  // A brake for the next step (PhysicsWorld::addBrake), and the current step's.
  float brake = 0, angularBrake = 0, stepBrake = 0, stepAngularBrake = 0;
  uint64_t user = 0;
  // Going into the current step (physics_impacts.cpp): the linear velocity, and the
  // mass and momentum of this body with every body joined to it.
  glm::vec3 stepVelocity{0.0f};
  uint64_t groupStep = 0;  // the step the group values below belong to (0: none)
  float groupMass = 0.0f;
  glm::vec3 groupMomentum{0.0f};
  uint64_t shifted = 0;  // the projection's serial of this body's last move (physics_projection.cpp)
};

struct ColliderRec {
  uint32_t generation = 1;
  bool alive = false;
  std::string name;
  ShapeDesc desc;  // points not kept (see hullPoints)
  std::vector<glm::vec3> hullPoints;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static or trigger colliders only
  bool inWorld = false;
  uint32_t body = UINT32_MAX;  // attached body slot
  Pose pose;                   // local to body, or world
  bool trigger = false, enabled = true;
  int layer = 0;
  PhysicsMaterial material;
  uint64_t seq = 0;  // creation order
  uint64_t user = 0;
  int ignores = 0;  // entries of PhysicsWorld::Impl::ignored naming this slot
};

struct JointRec {
  uint32_t generation = 1;
  bool alive = false;
  std::unique_ptr<btGeneric6DofSpring2Constraint> c;
  uint32_t body = UINT32_MAX, connected = UINT32_MAX;
  // In pivot frames (B: world when no connected body).
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();
  JointLimits limits;
  bool enableCollision = false;
  uint64_t projected = 0;  // the projection's serial when this joint was last measured
};

// One touching collider pair of one step; a < b by slot.
struct PairRec {
  uint64_t key = 0;  // a << 32 | b
  uint32_t a = 0, b = 0;
  bool trigger = false;
  bool touching = false;    // a point within the contact offset (else only approaching)
  glm::vec3 impulse{0.0f};  // on a
  glm::vec3 impact{0.0f};   // on a: the momentum the two sides brought into it (physics_impacts.cpp)
  int pointCount = 0;
  int substep = -1;  // of the step, whose points these are
  std::array<ContactPoint, 4> points{};
};

class Dispatcher;

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  explicit Impl(const Config& config);
  ~Impl();

  Config config;
  bool hitTriggers = true;
  bool reportContactStay = true;
  bool stepping = false;
  uint64_t steps = 0;
  uint64_t nextSeq = 1;

  std::unique_ptr<btCollisionConfiguration> collisionConfig;
  std::unique_ptr<physics_detail::Dispatcher> dispatcher;
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> pairFuncs;  // ours, registered on it
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btConstraintSolver> solver;
  std::unique_ptr<btSoftBodyWorldInfo> softInfo;
  std::unique_ptr<btSoftBodySolver> softSolver;  // when softBodies; outlives the world
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btSoftRigidDynamicsWorld* softWorld = nullptr;  // == world when softBodies
  btEmptyShape emptyShape;
  btSphereShape querySphere{1.0f};
  btCollisionObject queryObject;

  std::vector<physics_detail::BodyRec> bodies;
  std::vector<physics_detail::ColliderRec> colliders;
  std::vector<physics_detail::JointRec> joints;
  std::vector<uint32_t> freeBodies, freeColliders, freeJoints;
  std::vector<uint32_t> liveBodies;  // slots, for per-step loops
  bool anyBodyTriggers = false;
  bool posesDirty = false;

  std::unordered_set<uint64_t> ignored;  // collider slot pairs, a << 32 | b

  std::vector<physics_detail::PairRec> prevPairs, curPairs;
  // Pairs the solver pushed apart before they touched (speculative contacts):
  // their impulse counts towards the Begin of the next step.
  std::vector<physics_detail::PairRec> prevApproach, curApproach;
  std::vector<ContactEvent> contactEvents;
  std::vector<TriggerEvent> triggerEvents;

  // Lookups (nullptr / UINT32_MAX for stale handles; they log nothing).
  physics_detail::BodyRec* body(BodyId id);
  const physics_detail::BodyRec* body(BodyId id) const;
  physics_detail::ColliderRec* collider(ColliderId id);
  const physics_detail::ColliderRec* collider(ColliderId id) const;
  physics_detail::JointRec* joint(JointId id);
  BodyId bodyHandle(uint32_t slot) const;
  ColliderId colliderHandle(uint32_t slot) const;

  // The collider slot a contact on `obj` (compound child `child`) belongs to.
  uint32_t colliderOf(const btCollisionObject* obj, int child) const;
  bool isIgnored(uint32_t a, uint32_t b) const;

  void rebuildBody(uint32_t slot);  // shape, mass, inertia, frames
  void flushDirtyBodies();
  void readdBody(physics_detail::BodyRec& b);
  void applyMassProps(physics_detail::BodyRec& b);
  void applyDamping(physics_detail::BodyRec& b);
  // Sets drag or angular drag (warns and keeps the old value when not finite or < 0).
  void setDampingField(BodyId id, float physics_detail::BodyRec::*field, float value, const char* what);
  void applyCcd(physics_detail::BodyRec& b);
  void updateJointFrames(physics_detail::JointRec& j);
  void applyJointLimits(physics_detail::JointRec& j);
  void destroyJointSlot(uint32_t slot);
  void addColliderObject(uint32_t slot);
  void removeColliderObject(uint32_t slot);
  void syncBodyTriggers(const physics_detail::BodyRec& b);
  void syncForQueries();
  btTransform colliderWorld(const physics_detail::ColliderRec& c) const;
  btTransform bodyPivot(const physics_detail::BodyRec& b) const;
  void endPairsOf(uint32_t colliderSlot, uint32_t otherSlot = UINT32_MAX);
  void clearManifoldsBetween(const btCollisionObject* a, const btCollisionObject* b);
  const btCollisionObject* objectOf(const physics_detail::ColliderRec& c) const;

  // Impacts (physics_impacts.cpp).
  void recordStepVelocities();
  glm::vec3 approachImpulse(const physics_detail::PairRec& p);
  void groupMotion(uint32_t bodySlot);
  std::vector<uint32_t> groupStack;

  // Makes the collision configuration, dispatcher, broadphase, solver and world.
  void buildBullet();
  void preStep();
  void postStep();
  // Each substep appends the touching pairs of its manifolds; after the step they
  // are merged into one record per pair.
  void collectPairs(int substep);
  int pairSlot(uint64_t key);  // index in curPairs, appended when new
  std::vector<int> pairIndex;  // open-addressing table over curPairs
  void mergePairs();
  void emitEvents();
  void emitPairEvent(const physics_detail::PairRec& p, ContactPhase phase);  // appends one event
  // After each substep: closes what the solver left of locked joint gaps and of
  // overlaps with static colliders by moving the bodies (physics_projection.cpp).
  void projectPositions();
  bool projectJoints(bool firstPass);
  bool projectContacts(bool firstPass);
  void shiftBody(btRigidBody& rb, const btVector3& r, const btVector3& p);
  uint64_t shiftSerial = 0;
  std::vector<uint64_t> manifoldProjected;  // by manifold index, within one projection
  static void afterSubstep(btDynamicsWorld* world, btScalar dt);
  // Before each substep: the step's continuous forces act for that substep.
  static void beforeSubstep(btDynamicsWorld* world, btScalar dt);
  void applyBrakes(float h);
  bool anySteady = false, anyBrake = false;
  struct PullRec {
    BodyId target;
    SpringPull pull;
  };
  std::vector<PullRec> pulls;  // for the current step; room reserved up front
  void applyPulls(float h);
  int substep = 0;
};

}  // namespace rf
