// The physics server: the Bullet world, its pipeline (pair filter, compound sweeps),
// record lookups, world settings and the step. Bodies, colliders, joints, contacts and
// queries live in the files beside this one.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <functional>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include "engine/core/profile.h"
#include "engine/physics/internal/box_capsule.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/world_helpers.h"
#include "engine/physics/internal/dispatcher.h"
#include "engine/softbody/internal/soft_solver.h"

namespace rf {

using namespace physics_detail;

namespace physics_detail {

// Continuous collision of our own: each substep, a body flagged continuous that
// would move more than half its smallest half size sweeps its real shape (each part
// of a compound body alone) from where it is to where it is heading, and a hit
// becomes a predictive contact at the struck point with the remaining gap, so the
// solver stops the body on the surface. Bullet's own sweep moves a sphere inside the
// body and clamps it where the sphere touches, which leaves a long limb striking
// end-first deep in the wall. Rotation during the step is ignored, as in Bullet.
template <class Base>
class CcdWorld : public Base {
 public:
  template <class... A>
  explicit CcdWorld(PhysicsWorld::Impl* w, A&&... args) : Base(std::forward<A>(args)...), w_(w) {}

 protected:
  // Bullet's own pass would predict every body's motion only to find its sweep off
  // (every body's motion threshold is 0, see applyCcd): all it leaves is the released
  // predictive contacts and a hit fraction of 1, done here without the prediction.
  void createPredictiveContacts(btScalar) override {
    this->releasePredictiveContacts();
    for (int i = 0; i < this->m_nonStaticRigidBodies.size(); ++i)
      this->m_nonStaticRigidBodies[i]->setHitFraction(1);
    if (!this->getDispatchInfo().m_useContinuous) return;
    for (int i = 0; i < this->m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = this->m_nonStaticRigidBodies[i];
      if (!body->isActive() || body->isStaticOrKinematicObject() || body->getUserIndex2() != kBodyObject)
        continue;
      const BodyRec& rec = w_->bodies[size_t(body->getUserIndex())];
      if (rec.continuous && !rec.kinematic && !rec.solids.empty()) sweepParts(body);
    }
  }

  // A bouncy contact found ahead of the surface (a speculative point, distance > 0)
  // that the body closes within this substep is an impact now: Bullet would let the
  // body approach by distance / dt first and bounce only the rest of its speed, so
  // the rebound would depend on where the substep boundaries happened to fall.
  void solveConstraints(btContactSolverInfo& info) override {
    const btScalar dt = info.m_timeStep;
    btDispatcher* d = this->getDispatcher();
    for (int m = 0, n = d->getNumManifolds(); m < n; ++m) {
      btPersistentManifold* pm = d->getManifoldByIndexInternal(m);
      const auto* a = btRigidBody::upcast(pm->getBody0());
      const auto* b = btRigidBody::upcast(pm->getBody1());
      for (int i = 0; i < pm->getNumContacts(); ++i) {
        btManifoldPoint& cp = pm->getContactPoint(i);
        if (cp.m_distance1 <= 0 || cp.m_combinedRestitution <= 0) continue;
        btVector3 v(0, 0, 0);
        if (a) v += a->getVelocityInLocalPoint(cp.getPositionWorldOnA() - a->getCenterOfMassPosition());
        if (b) v -= b->getVelocityInLocalPoint(cp.getPositionWorldOnB() - b->getCenterOfMassPosition());
        const btScalar closing = -v.dot(cp.m_normalWorldOnB);
        if (closing * dt >= cp.m_distance1) cp.m_distance1 = 0;
      }
    }
    Base::solveConstraints(info);
  }

 private:
  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to, btCollisionObject* me, btDispatcher* d,
          const PhysicsWorld::Impl* w, uint32_t child)
        : ClosestConvexResultCallback(from, to), me_(me), d_(d), w_(w), child_(child) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other == me_ || !other->hasContactResponse()) return false;
      if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
      if (!d_->needsCollision(me_, other) || !d_->needsResponse(me_, other)) return false;
      if (!w_->ignored.empty() && other->getUserIndex2() == kColliderObject &&
          w_->isIgnored(child_, uint32_t(other->getUserIndex())))
        return false;
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      if (r.m_hitCollisionObject == me_) return 1;
      // Motion away from the surface is no impact.
      if (r.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    btCollisionObject* me_;
    btDispatcher* d_;
    const PhysicsWorld::Impl* w_;
    uint32_t child_;
  };

  void sweepParts(btRigidBody* body) {
    const BodyRec& rec = w_->bodies[size_t(body->getUserIndex())];
    const btCollisionShape* whole = body->getCollisionShape();
    const bool compound = whole->isCompound();
    const auto* parts = compound ? static_cast<const btCompoundShape*>(whole) : nullptr;
    const int n = compound ? std::min(parts->getNumChildShapes(), int(rec.solids.size())) : 1;
    // Bullet's predictUnconstraintMotion has just put this substep's predicted pose
    // there, from the same velocities.
    const btTransform& predicted = body->getInterpolationWorldTransform();
    for (int c = 0; c < n; ++c) {
      const btCollisionShape* shape = compound ? parts->getChildShape(c) : whole;
      if (!shape->isConvex()) continue;
      const btTransform local = compound ? parts->getChildTransform(c) : btTransform::getIdentity();
      const btTransform from = body->getWorldTransform() * local;
      const btVector3 motion = (predicted * local).getOrigin() - from.getOrigin();
      const float r = smallestHalfSize(shape);
      if (motion.length2() <= 0.25f * r * r) continue;  // moves less than half its size
      Sweep sweep(from.getOrigin(), from.getOrigin() + motion, body, this->getDispatcher(), w_,
                  rec.solids[size_t(c)]);
      sweep.m_collisionFilterGroup = body->getBroadphaseHandle()->m_collisionFilterGroup;
      sweep.m_collisionFilterMask = body->getBroadphaseHandle()->m_collisionFilterMask;
      btTransform to = from;
      to.setOrigin(from.getOrigin() + motion);
      castPart(static_cast<const btConvexShape*>(shape), from, to, sweep);
      if (!sweep.hasHit() || sweep.m_closestHitFraction >= 1.0f) continue;
      const btVector3 travel = motion * sweep.m_closestHitFraction;
      const btScalar gap = travel.dot(-sweep.m_hitNormalWorld);
      btPersistentManifold* m = this->getDispatcher()->getNewManifold(body, sweep.m_hitCollisionObject);
      this->m_predictiveManifolds.push_back(m);
      // The struck point on the surface, and where that point of the body is now.
      const btVector3 pointB = sweep.m_hitPointWorld;
      const btVector3 pointA = pointB - travel;
      const btVector3 localA = body->getWorldTransform().inverse() * pointA;
      const btVector3 localB = sweep.m_hitCollisionObject->getWorldTransform().inverse() * pointB;
      btManifoldPoint pt(localA, localB, sweep.m_hitNormalWorld, gap);
      int index = m->addManifoldPoint(pt, true);
      btManifoldPoint& p = m->getContactPoint(index);
      p.m_combinedRestitution = 0;
      p.m_combinedFriction = gCalculateCombinedFrictionCallback(body, sweep.m_hitCollisionObject);
      p.m_positionWorldOnA = pointA;
      p.m_positionWorldOnB = pointB;
      p.m_index0 = c;  // which part struck
    }
  }

  // Bullet's convexSweepTest, except that a capsule meeting a box is cast by
  // conservative advancement on the exact box-capsule distance (a few calls of ~300
  // instructions) instead of Bullet's GJK cast (~10,000). Every other pair is
  // Bullet's own cast, found by the same broadphase walk.
  struct Walk : btBroadphaseRayCallback {
    Walk(const btConvexShape* shape, const btTransform& from, const btTransform& to, Sweep& sweep)
        : shape_(shape), from_(from), to_(to), sweep_(sweep) {
      const btVector3 d = to.getOrigin() - from.getOrigin();
      const btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(d);
      capsule_ = shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE ? static_cast<const btCapsuleShape*>(shape)
                                                                   : nullptr;
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (sweep_.m_closestHitFraction == 0) return false;
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!sweep_.needsCollision(other->getBroadphaseHandle())) return true;
      const btCollisionShape* os = other->getCollisionShape();
      if (capsule_ && os->getShapeType() == BOX_SHAPE_PROXYTYPE)
        castAtBox(other, *static_cast<const btBoxShape*>(os));
      else
        btCollisionWorld::objectQuerySingle(shape_, from_, to_, other, os, other->getWorldTransform(), sweep_, 0);
      return true;
    }
    void castAtBox(btCollisionObject* other, const btBoxShape& box) {
      btScalar t;
      BoxCapsuleContact c;
      if (!boxCapsuleCast(box, other->getWorldTransform(), *capsule_, from_, to_.getOrigin() - from_.getOrigin(),
                          t, c) ||
          t >= sweep_.m_closestHitFraction)
        return;
      btCollisionWorld::LocalConvexResult r(other, nullptr, c.normal, c.onBox, t);
      sweep_.addSingleResult(r, true);
    }
    const btConvexShape* shape_;
    const btCapsuleShape* capsule_;
    const btTransform& from_;
    const btTransform& to_;
    Sweep& sweep_;
  };

  void castPart(const btConvexShape* shape, const btTransform& from, const btTransform& to, Sweep& sweep) {
    // The shape's bounds in its orientation, about its centre, as Bullet's sweep takes them.
    btTransform turn(from.getBasis(), btVector3(0, 0, 0));
    btVector3 lo, hi;
    shape->getAabb(turn, lo, hi);
    Walk walk(shape, from, to, sweep);
    this->getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), walk, lo, hi);
  }

  PhysicsWorld::Impl* w_;
};

}  // namespace physics_detail

// ---------------------------------------------------------------------------
// Impl

void PhysicsWorld::Impl::buildBullet() {
  // Bullet's default pools hold 4096 contact manifolds and pair algorithms (4.4 MB, all
  // touched at start). A 70-level autoplay peaks at ~100 of each; past the pool Bullet
  // falls back to the heap, so 512 leaves headroom without the megabytes.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  if (config.softBodies) {
    collisionConfig = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>(pools);
  } else {
    collisionConfig = std::make_unique<btDefaultCollisionConfiguration>(pools);
  }
  dispatcher = std::make_unique<Dispatcher>(collisionConfig.get(), this);
  pairFuncs = registerBoxCapsule(*dispatcher, *collisionConfig);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  if (config.softBodies) {
    // Bullet's soft-body solver with our links' pass and exact contacts (SoftSolver).
    softSolver = std::make_unique<SoftSolver>();
    auto* sw = new CcdWorld<btSoftRigidDynamicsWorld>(this, dispatcher.get(), broadphase.get(), solver.get(),
                                                      collisionConfig.get(), softSolver.get());
    world.reset(sw);
    softWorld = sw;
    softInfo = std::make_unique<btSoftBodyWorldInfo>();
    softInfo->m_broadphase = broadphase.get();
    softInfo->m_dispatcher = dispatcher.get();
    softInfo->m_gravity = toBt(config.gravity);
    softInfo->m_sparsesdf.Initialize();
  } else {
    world = std::make_unique<CcdWorld<btDiscreteDynamicsWorld>>(this, dispatcher.get(), broadphase.get(),
                                                                solver.get(), collisionConfig.get());
  }
  world->setGravity(toBt(config.gravity));
  world->setInternalTickCallback(&Impl::afterSubstep, this);
  world->setInternalTickCallback(&Impl::beforeSubstep, this, true);
  btContactSolverInfo& solverInfo = world->getSolverInfo();
  solverInfo.m_numIterations = config.solverIterations;
  // Every overlap is pushed out by the split impulse, never by a velocity bias: with
  // substeps a bias of depth / substep would pop landing limbs back up.
  solverInfo.m_splitImpulse = true;
  solverInfo.m_splitImpulsePenetrationThreshold = 0;
  gCalculateCombinedFrictionCallback = averageFriction;
  gCalculateCombinedRestitutionCallback = averageRestitution;
  gCompoundChildShapePairCallback = childShapePairFilter;
  gCompoundCompoundChildShapePairCallback = childShapePairFilter;
}

PhysicsWorld::Impl::Impl(const Config& c) : config(c) {
  buildBullet();
  queryObject.setCollisionShape(&querySphere);
  prevPairs.reserve(64);
  pulls.reserve(16);
  curPairs.reserve(64);
  manifoldProjected.reserve(64);
  prevApproach.reserve(16);
  curApproach.reserve(16);
  contactEvents.reserve(64);
  groupStack.reserve(32);
  triggerEvents.reserve(32);
}

PhysicsWorld::Impl::~Impl() {
  for (uint32_t s = 0; s < joints.size(); ++s)
    if (joints[s].alive) world->removeConstraint(joints[s].c.get());
  for (auto& c : colliders)
    if (c.inWorld) world->removeCollisionObject(c.object.get());
  for (auto& b : bodies) {
    if (b.rb) {
      world->removeRigidBody(b.rb);
      delete b.rb;
    }
  }
}

BodyRec* PhysicsWorld::Impl::body(BodyId id) {
  if (id.index >= bodies.size()) return nullptr;
  BodyRec& b = bodies[id.index];
  return (b.alive && b.generation == id.generation) ? &b : nullptr;
}
const BodyRec* PhysicsWorld::Impl::body(BodyId id) const { return const_cast<Impl*>(this)->body(id); }
ColliderRec* PhysicsWorld::Impl::collider(ColliderId id) {
  if (id.index >= colliders.size()) return nullptr;
  ColliderRec& c = colliders[id.index];
  return (c.alive && c.generation == id.generation) ? &c : nullptr;
}
const ColliderRec* PhysicsWorld::Impl::collider(ColliderId id) const {
  return const_cast<Impl*>(this)->collider(id);
}
JointRec* PhysicsWorld::Impl::joint(JointId id) {
  if (id.index >= joints.size()) return nullptr;
  JointRec& j = joints[id.index];
  return (j.alive && j.generation == id.generation) ? &j : nullptr;
}
BodyId PhysicsWorld::Impl::bodyHandle(uint32_t slot) const {
  if (slot == kNone || slot >= bodies.size() || !bodies[slot].alive) return {};
  return BodyId{slot, bodies[slot].generation};
}
ColliderId PhysicsWorld::Impl::colliderHandle(uint32_t slot) const {
  if (slot == kNone || slot >= colliders.size()) return {};
  return ColliderId{slot, colliders[slot].generation};
}

uint32_t PhysicsWorld::Impl::colliderOf(const btCollisionObject* obj, int child) const {
  if (obj->getUserIndex2() == kColliderObject) return uint32_t(obj->getUserIndex());
  if (obj->getUserIndex2() != kBodyObject) return kNone;
  const BodyRec& b = bodies[obj->getUserIndex()];
  if (b.solids.empty()) return kNone;
  if (b.compound && child >= 0 && child < int(b.solids.size())) return b.solids[child];
  return b.solids[0];
}

// Asked for every overlapping pair in every substep: a collider in no ignored pair (a
// floor, a wall) skips the hash lookup.
bool PhysicsWorld::Impl::isIgnored(uint32_t a, uint32_t b) const {
  if (colliders[a].ignores == 0 || colliders[b].ignores == 0) return false;
  return ignored.count(pairKey(a, b)) != 0;
}

// The body's pose shifted back by its centre of mass: the same values as the pose times
// a pure translation, without multiplying its rotation by the identity (this is asked
// for every joint and contact of the projection, several times a substep).
btTransform PhysicsWorld::Impl::bodyPivot(const BodyRec& b) const {
  const btTransform& t = b.rb->getWorldTransform();
  return btTransform(t.getBasis(), t(toBt(-b.com)));
}

btTransform PhysicsWorld::Impl::colliderWorld(const ColliderRec& c) const {
  if (c.body != kNone) return bodyPivot(bodies[c.body]) * toBt(c.pose);
  return toBt(c.pose);
}

const btCollisionObject* PhysicsWorld::Impl::objectOf(const ColliderRec& c) const {
  if (c.body != kNone && !c.trigger) return bodies[c.body].rb;
  return c.object.get();
}

// ---- per step

void PhysicsWorld::Impl::afterSubstep(btDynamicsWorld* world, btScalar) {
  Impl& w = *static_cast<Impl*>(world->getWorldUserInfo());
  {
    PROFILE_SCOPE("physics pairs");
    w.collectPairs(w.substep++);
  }
  if (w.config.projectionIterations <= 0) return;
  PROFILE_SCOPE("physics projection");
  uint64_t before = w.shiftSerial;
  w.projectPositions();
  if (w.substep < std::max(1, w.config.substeps)) return;
  for (int r = 0; r < w.config.finalContactRounds && w.shiftSerial != before; ++r) {
    before = w.shiftSerial;
    w.world->performDiscreteCollisionDetection();
    w.projectPositions();
  }
}

// A continuous force acts over the whole step, substep by substep, as gravity does:
// given all at once at the start it would be a kick, and a limb pressed by a strong
// pull against the floor or a wall would be flung into it and out again every step.
void PhysicsWorld::Impl::beforeSubstep(btDynamicsWorld* world, btScalar dt) {
  Impl& w = *static_cast<Impl*>(world->getWorldUserInfo());
  if (!w.pulls.empty()) w.applyPulls(float(dt));
  if (w.anyBrake) w.applyBrakes(float(dt));
  if (!w.anySteady) return;
  for (uint32_t s : w.liveBodies) {
    BodyRec& b = w.bodies[s];
    if (!b.steady) continue;
    btRigidBody* rb = b.rb;
    rb->setLinearVelocity(rb->getLinearVelocity() + toBt(b.steadyAccel * float(dt)));
    rb->setAngularVelocity(rb->getAngularVelocity() + toBt(b.steadyAngAccel * float(dt)));
  }
}

// A brake takes up to its deceleration x h off the speed (and spin) each substep and
// never turns the motion back: a drive weaker than the brake holds still.
void PhysicsWorld::Impl::applyBrakes(float h) {
  auto slow = [](btVector3 v, float by) {
    const btScalar s = v.length();
    return s <= by ? btVector3(0, 0, 0) : v * ((s - by) / s);
  };
  for (uint32_t s : liveBodies) {
    const BodyRec& b = bodies[s];
    if (b.kinematic || (b.stepBrake <= 0 && b.stepAngularBrake <= 0)) continue;
    btRigidBody* rb = b.rb;
    if (b.stepBrake > 0) rb->setLinearVelocity(slow(rb->getLinearVelocity(), b.stepBrake * h));
    if (b.stepAngularBrake > 0) rb->setAngularVelocity(slow(rb->getAngularVelocity(), b.stepAngularBrake * h));
  }
}

void PhysicsWorld::Impl::applyPulls(float h) {
  for (const PullRec& r : pulls) {
    const BodyRec* p = body(r.pull.probe);
    const BodyRec* t = body(r.target);
    if (!p || !t || t->kinematic) continue;  // gone or made kinematic since
    const BodyRec& probe = *p;
    btRigidBody* target = t->rb;
    const SpringPull& s = r.pull;
    const btVector3 d = toBt(s.goal) - bodyPivot(probe) * toBt(s.anchor);
    const btScalar length = d.length();
    const btVector3 u = length > btScalar(1e-5) ? d / length : btVector3(0, 0, 0);
    const btScalar magnitude = std::min(length, btScalar(s.maxStretch)) * s.stiffness;
    btVector3 damping = (s.dampTarget ? target : probe.rb)->getLinearVelocity() * s.damping;
    if (s.limitDamping && damping.length() > magnitude)
      damping = damping.length() > btScalar(1e-5) ? damping.normalized() * magnitude : btVector3(0, 0, 0);
    const btVector3 f = (u * magnitude - damping) * s.scale;
    target->setLinearVelocity(target->getLinearVelocity() + f * target->getInvMass() * h * target->getLinearFactor());
  }
}

void PhysicsWorld::Impl::preStep() {
  curPairs.clear();
  substep = 0;
  flushDirtyBodies();
  anySteady = false;
  anyBrake = false;
  const float maxSpeed2 = config.maxSpeed * config.maxSpeed;
  for (uint32_t s : liveBodies) {
    BodyRec& b = bodies[s];
    btRigidBody* rb = b.rb;
    b.steady = false;
    b.stepBrake = b.brake, b.stepAngularBrake = b.angularBrake;
    b.brake = b.angularBrake = 0;
    anyBrake = anyBrake || b.stepBrake > 0 || b.stepAngularBrake > 0;
    if (!b.kinematic) {
      if (b.pending) {
        glm::vec3 lf = factorOf(b.constraints, FreezePositionX, FreezePositionY, FreezePositionZ);
        glm::vec3 af = factorOf(b.constraints, FreezeRotationX, FreezeRotationY, FreezeRotationZ);
        rb->setLinearVelocity(rb->getLinearVelocity() + toBt(b.dv * lf));
        rb->setAngularVelocity(rb->getAngularVelocity() + toBt(b.dw * af));
        b.steadyAccel = b.accel * lf;
        b.steadyAngAccel = b.angAccel * af;
        b.steady = b.accel != glm::vec3(0.0f) || b.angAccel != glm::vec3(0.0f);
        anySteady = anySteady || b.steady;
        b.dv = b.accel = b.dw = b.angAccel = glm::vec3(0.0f);
        b.pending = false;
        rb->activate(true);
      }
      if (rb->isActive()) {
        btVector3 v = rb->getLinearVelocity();
        if (v.length2() > maxSpeed2) rb->setLinearVelocity(v * (config.maxSpeed / v.length()));
        btVector3 w = rb->getAngularVelocity();
        float mw = b.maxAngularVelocity;
        if (w.length2() > mw * mw) rb->setAngularVelocity(w * (mw / w.length()));
      }
    }
    syncBodyTriggers(b);
  }
  recordStepVelocities();
}

void PhysicsWorld::Impl::postStep() {
  const float maxSpeed2 = config.maxSpeed * config.maxSpeed;
  for (uint32_t s : liveBodies) {
    BodyRec& b = bodies[s];
    btRigidBody* rb = b.rb;
    if (b.kinematic || !rb->isActive()) continue;
    btVector3 v = rb->getLinearVelocity();
    if (v.length2() > maxSpeed2) rb->setLinearVelocity(v * (config.maxSpeed / v.length()));
    btVector3 w = rb->getAngularVelocity();
    float mw = b.maxAngularVelocity;
    if (w.length2() > mw * mw) rb->setAngularVelocity(w * (mw / w.length()));
  }
  pulls.clear();
  mergePairs();
  emitEvents();
  posesDirty = true;
  steps++;
}

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Config{}) {}

PhysicsWorld::PhysicsWorld(const Config& config) {
  Config c = config;
  if (!finite(c.fixedDeltaTime) || c.fixedDeltaTime <= 0.0f) {
    log::warn("physics: fixed step {} is not positive; using 0.02", c.fixedDeltaTime);
    c.fixedDeltaTime = 0.02f;
  }
  if (!finite(c.gravity)) c.gravity = glm::vec3(0.0f, -9.81f, 0.0f);
  if (!(c.maxSpeed > 0.0f)) c.maxSpeed = 250.0f;
  c.substeps = std::clamp(c.substeps, 1, 64);
  c.solverIterations = std::clamp(c.solverIterations, 1, 1000);
  c.projectionIterations = std::clamp(c.projectionIterations, 0, 64);
  c.finalContactRounds = std::clamp(c.finalContactRounds, 0, 16);
  impl_ = std::make_unique<Impl>(c);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(glm::vec3 g) {
  if (!finite(g)) {
    log::warn("physics: gravity ({}, {}, {}) is not finite; ignored", g.x, g.y, g.z);
    return;
  }
  Impl& w = *impl_;
  w.config.gravity = g;
  w.world->setGravity(toBt(g));
  if (w.softInfo) w.softInfo->m_gravity = toBt(g);
  // Bullet only updates awake bodies; sleeping ones need it too.
  for (uint32_t s : w.liveBodies) {
    BodyRec& b = w.bodies[s];
    if (b.useGravity && !b.kinematic) b.rb->setGravity(toBt(g));
  }
}
glm::vec3 PhysicsWorld::gravity() const { return impl_->config.gravity; }
void PhysicsWorld::setQueriesHitTriggers(bool hit) { impl_->hitTriggers = hit; }
void PhysicsWorld::setReportContactStay(bool report) { impl_->reportContactStay = report; }
bool PhysicsWorld::reportContactStay() const { return impl_->reportContactStay; }
bool PhysicsWorld::queriesHitTriggers() const { return impl_->hitTriggers; }
void PhysicsWorld::setMaxSpeed(float v) {
  if (!(finite(v) && v > 0.0f)) {
    log::warn("physics: speed cap {} must be positive; ignored", v);
    return;
  }
  impl_->config.maxSpeed = v;
}
float PhysicsWorld::maxSpeed() const { return impl_->config.maxSpeed; }
float PhysicsWorld::fixedDeltaTime() const { return impl_->config.fixedDeltaTime; }
int PhysicsWorld::substeps() const { return impl_->config.substeps; }
void PhysicsWorld::setSubsteps(int n) { impl_->config.substeps = std::clamp(n, 1, 64); }
void PhysicsWorld::setFixedDeltaTime(float seconds) {
  Impl& w = *impl_;
  if (!(finite(seconds) && seconds > 0.0f)) {
    log::warn("physics: fixed step {} must be positive; ignored", seconds);
    return;
  }
  if (seconds == w.config.fixedDeltaTime) return;
  w.config.fixedDeltaTime = seconds;
  for (uint32_t s : w.liveBodies) w.applyDamping(w.bodies[s]);
}

void PhysicsWorld::startAfresh() {
  Impl& w = *impl_;
  if (w.stepping) return;
  // Everything out of the old Bullet world, then the old world gone, newest part first.
  for (auto& j : w.joints)
    if (j.alive) w.world->removeConstraint(j.c.get());
  for (uint32_t s = 0; s < w.colliders.size(); ++s) w.removeColliderObject(s);
  for (uint32_t s : w.liveBodies)
    if (w.bodies[s].rb->getBroadphaseHandle()) w.world->removeRigidBody(w.bodies[s].rb);
  w.world.reset();
  w.softWorld = nullptr;
  w.softInfo.reset();
  w.softSolver.reset();
  w.solver.reset();
  w.broadphase.reset();
  w.dispatcher.reset();
  w.collisionConfig.reset();
  w.buildBullet();

  // What stays goes back in slot order; free slots are handed out lowest first (the
  // lists are popped from the back), so the next scene's bodies get the slots, and so
  // the pair keys and loop orders, they got the first time.
  std::sort(w.liveBodies.begin(), w.liveBodies.end());
  for (auto* list : {&w.freeBodies, &w.freeColliders, &w.freeJoints})
    std::sort(list->begin(), list->end(), std::greater<uint32_t>());
  for (uint32_t s : w.liveBodies) w.readdBody(w.bodies[s]);
  for (uint32_t s = 0; s < w.colliders.size(); ++s)
    if (w.colliders[s].alive) w.addColliderObject(s);
  for (auto& j : w.joints)
    if (j.alive) w.world->addConstraint(j.c.get(), !j.enableCollision);

  // Touching pairs begin again in the new world.
  w.prevPairs.clear();
  w.curPairs.clear();
  w.prevApproach.clear();
  w.curApproach.clear();
  w.contactEvents.clear();
  w.triggerEvents.clear();
  w.posesDirty = true;
}

// ---- stepping

void PhysicsWorld::step() {
  Impl& w = *impl_;
  w.contactEvents.clear();
  w.triggerEvents.clear();
  {
    PROFILE_SCOPE("physics pre");
    w.preStep();
  }
  w.stepping = true;
  {
    PROFILE_SCOPE("physics bullet");
    // Substeps a hair shorter than dt / n, so rounding never leaves one out; Bullet
    // drops the remainder past n.
    const int n = std::max(1, w.config.substeps);
    const btScalar dt = w.config.fixedDeltaTime;
    if (n == 1)
      w.world->stepSimulation(dt, 0, dt);
    else
      w.world->stepSimulation(dt, n, dt / btScalar(n) * btScalar(1 - 1e-5));
  }
  w.stepping = false;
  {
    PROFILE_SCOPE("physics post");
    w.postStep();
  }
}

std::span<const ContactEvent> PhysicsWorld::contactEvents() const { return impl_->contactEvents; }
std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }
void PhysicsWorld::clearEvents() {
  impl_->contactEvents.clear();
  impl_->triggerEvents.clear();
}
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  const Impl& w = *impl_;
  s.bodies = int(w.liveBodies.size());
  for (auto& c : w.colliders) s.colliders += c.alive ? 1 : 0;
  for (auto& j : w.joints) s.joints += j.alive ? 1 : 0;
  s.touchingPairs = int(w.prevPairs.size());
  return s;
}

}  // namespace rf
