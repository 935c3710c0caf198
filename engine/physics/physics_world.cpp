#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/profile.h"
#include "engine/physics/internal/bullet_world.h"

namespace rf {

using namespace physics_detail;

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

bool finite(float v) { return std::isfinite(v); }
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-12f;
}
bool finite(const Pose& p) { return finite(p.position) && finite(p.rotation); }
Pose normalized(Pose p) {
  p.rotation = glm::normalize(p.rotation);
  return p;
}

// A fresh record in a reused or new slot; the generation survives so stale handles stay stale.
template <class Rec>
uint32_t claimSlot(std::vector<Rec>& recs, std::vector<uint32_t>& freeSlots) {
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = uint32_t(recs.size());
    recs.emplace_back();
  }
  const uint32_t gen = recs[slot].generation;
  recs[slot] = Rec{};
  recs[slot].generation = gen;
  recs[slot].alive = true;
  return slot;
}

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// Both surfaces count half: the usual "average" combine for friction and bounce.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Compound children carry their collider slot in the shape's user index and the
// owning world in its user pointer, so an ignored pair can be skipped per child.
bool childShapePairFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* w = static_cast<const PhysicsWorld::Impl*>(s0->getUserPointer());
  if (!w) w = static_cast<const PhysicsWorld::Impl*>(s1->getUserPointer());
  if (!w || w->ignored.empty()) return true;
  int a = s0->getUserIndex(), b = s1->getUserIndex();
  if (a < 0 || b < 0) return true;
  return !w->isIgnored(uint32_t(a), uint32_t(b));
}

float shapeVolume(const ShapeDesc& d, const btCollisionShape* shape) {
  switch (d.type) {
    case ShapeType::Box:
      return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
    case ShapeType::Sphere:
      return 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
    case ShapeType::Capsule: {
      float cyl = std::max(0.0f, d.height - 2.0f * d.radius);
      return kPi * d.radius * d.radius * cyl + 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
    }
    case ShapeType::ConvexHull: {
      btVector3 mn, mx;
      shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 e = mx - mn;
      return std::max(1e-9f, float(e.x() * e.y() * e.z()));
    }
  }
  return 1.0f;
}

// Centre of the shape's volume in its own frame (hulls need not be centred).
glm::vec3 shapeCentre(const ShapeDesc& d, const btCollisionShape* shape) {
  if (d.type != ShapeType::ConvexHull) return glm::vec3(0.0f);
  btVector3 mn, mx;
  shape->getAabb(btTransform::getIdentity(), mn, mx);
  return toGlm((mn + mx) * btScalar(0.5));
}

float smallestHalfSize(const btCollisionShape* shape) {
  btVector3 mn, mx;
  shape->getAabb(btTransform::getIdentity(), mn, mx);
  btVector3 e = (mx - mn) * btScalar(0.5);
  return float(std::min({e.x(), e.y(), e.z()}));
}

// Shape in its final size. Sizes are taken as magnitudes and kept above a
// small minimum so a flat box (size 0 on one axis) still collides.
std::unique_ptr<btCollisionShape> makeShape(ShapeDesc& d, std::vector<glm::vec3>& hull,
                                            std::string_view name) {
  constexpr float kMinSize = 0.005f;
  switch (d.type) {
    case ShapeType::Box: {
      glm::vec3 h = glm::max(glm::abs(d.halfExtents), glm::vec3(kMinSize));
      d.halfExtents = h;
      auto s = std::make_unique<btBoxShape>(toBt(h));
      s->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
      return s;
    }
    case ShapeType::Sphere: {
      d.radius = std::max(std::abs(d.radius), kMinSize);
      return std::make_unique<btSphereShape>(d.radius);
    }
    case ShapeType::Capsule: {
      d.radius = std::max(std::abs(d.radius), kMinSize);
      d.height = std::abs(d.height);
      float cyl = std::max(0.0f, d.height - 2.0f * d.radius);
      if (d.axis < 0 || d.axis > 2) {
        log::warn("physics: collider '{}': capsule direction {} is not 0, 1 or 2; using 1", name, d.axis);
        d.axis = 1;
      }
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, cyl);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, cyl);
      return std::make_unique<btCapsuleShape>(d.radius, cyl);
    }
    case ShapeType::ConvexHull: {
      hull.assign(d.points.begin(), d.points.end());
      d.points = {};
      hull.erase(std::remove_if(hull.begin(), hull.end(), [](glm::vec3 p) { return !finite(p); }),
                 hull.end());
      glm::vec3 mn(1e30f), mx(-1e30f);
      for (auto p : hull) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
      }
      glm::vec3 ext = mx - mn;
      if (hull.size() < 4 || std::min({ext.x, ext.y, ext.z}) < 1e-6f) {
        log::warn(
            "physics: collider '{}': convex hull needs at least 4 points spanning a volume "
            "({} given); using a small box",
            name, hull.size());
        glm::vec3 c = hull.empty() ? glm::vec3(0.0f) : (mn + mx) * 0.5f;
        glm::vec3 h = hull.empty() ? glm::vec3(0.05f) : glm::max(ext * 0.5f, glm::vec3(kMinSize));
        hull.clear();
        for (int i = 0; i < 8; ++i)
          hull.push_back(c + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
      }
      auto s = std::make_unique<btConvexHullShape>();
      for (auto p : hull) s->addPoint(toBt(p), false);
      if (hull.size() > 16) s->optimizeConvexHull();
      s->recalcLocalAabb();
      s->setMargin(0.01f);
      return s;
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

bool validShape(const ShapeDesc& d, std::string_view name) {
  bool ok = true;
  switch (d.type) {
    case ShapeType::Box:
      ok = finite(d.halfExtents);
      break;
    case ShapeType::Sphere:
      ok = finite(d.radius);
      break;
    case ShapeType::Capsule:
      ok = finite(d.radius) && finite(d.height);
      break;
    case ShapeType::ConvexHull:
      ok = true;
      break;
  }
  if (!ok) log::warn("physics: collider '{}': shape size is not finite; ignored", name);
  return ok;
}

glm::vec3 factorOf(int flags, int x, int y, int z) {
  return glm::vec3((flags & x) ? 0.0f : 1.0f, (flags & y) ? 0.0f : 1.0f, (flags & z) ? 0.0f : 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatcher: the per-pair filter run before narrow phase every step.

namespace physics_detail {

class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* w)
      : btCollisionDispatcher(config), w_(w) {}

  bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
    if (!btCollisionDispatcher::needsCollision(o0, o1)) return false;
    // Two bodies are never one body; only a trigger riding on a body can meet its own body.
    if (o0->getUserIndex2() == kColliderObject || o1->getUserIndex2() == kColliderObject) {
      uint32_t b0 = bodySlot(o0), b1 = bodySlot(o1);
      if (b0 != kNone && b0 == b1) return false;  // parts of one body never meet
    }
    if (!w_->ignored.empty()) {
      uint32_t c0 = singleCollider(o0), c1 = singleCollider(o1);
      if (c0 != kNone && c1 != kNone && w_->isIgnored(c0, c1)) return false;
    }
    return true;
  }

 private:
  uint32_t bodySlot(const btCollisionObject* o) const {
    if (o->getUserIndex2() == kBodyObject) return uint32_t(o->getUserIndex());
    if (o->getUserIndex2() == kColliderObject) return w_->colliders[o->getUserIndex()].body;
    return kNone;
  }
  // The one collider an object stands for, or none for compounds (filtered
  // per child by childShapePairFilter).
  uint32_t singleCollider(const btCollisionObject* o) const {
    if (o->getUserIndex2() == kColliderObject) return uint32_t(o->getUserIndex());
    if (o->getUserIndex2() == kBodyObject) {
      const BodyRec& b = w_->bodies[o->getUserIndex()];
      if (!b.compound && b.solids.size() == 1) return b.solids[0];
    }
    return kNone;
  }

  PhysicsWorld::Impl* w_;
};

// Bullet sweeps only bodies with one convex shape. A body made of several
// colliders (a foot with its toe part) gets the same predictive contacts here,
// one sweep per fast-moving child, so its parts do not pass through thin walls
// either. Rotation during the step is ignored, as in Bullet's own sweep.
template <class Base>
class CcdWorld : public Base {
 public:
  template <class... A>
  explicit CcdWorld(PhysicsWorld::Impl* w, A&&... args) : Base(std::forward<A>(args)...), w_(w) {}

 protected:
  void createPredictiveContacts(btScalar dt) override {
    Base::createPredictiveContacts(dt);
    if (!this->getDispatchInfo().m_useContinuous) return;
    for (int i = 0; i < this->m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = this->m_nonStaticRigidBodies[i];
      if (!body->isActive() || body->isStaticOrKinematicObject() ||
          !body->getCollisionShape()->isCompound() || body->getCcdSquareMotionThreshold() == 0)
        continue;
      sweepChildren(body, dt);
    }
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

  void sweepChildren(btRigidBody* body, btScalar dt) {
    const auto* compound = static_cast<const btCompoundShape*>(body->getCollisionShape());
    const BodyRec& rec = w_->bodies[body->getUserIndex()];
    btTransform predicted;
    body->predictIntegratedTransform(dt, predicted);
    for (int c = 0; c < compound->getNumChildShapes() && c < int(rec.solids.size()); ++c) {
      const btCollisionShape* shape = compound->getChildShape(c);
      if (!shape->isConvex()) continue;
      const btTransform& local = compound->getChildTransform(c);
      btTransform from = body->getWorldTransform() * local;
      btTransform to = predicted * local;
      float r = smallestHalfSize(shape);
      btVector3 motion = to.getOrigin() - from.getOrigin();
      if (motion.length2() <= 0.25f * r * r) continue;  // moves less than half its size
      btSphereShape sphere(0.6f * r);
      Sweep sweep(from.getOrigin(), to.getOrigin(), body, this->getDispatcher(), w_, rec.solids[size_t(c)]);
      sweep.m_collisionFilterGroup = body->getBroadphaseHandle()->m_collisionFilterGroup;
      sweep.m_collisionFilterMask = body->getBroadphaseHandle()->m_collisionFilterMask;
      btTransform a(btQuaternion::getIdentity(), from.getOrigin()),
          b(btQuaternion::getIdentity(), to.getOrigin());
      this->convexSweepTest(&sphere, a, b, sweep);
      if (!sweep.hasHit() || sweep.m_closestHitFraction >= 1.0f) continue;
      btVector3 travel = motion * sweep.m_closestHitFraction;
      btScalar gap = travel.dot(-sweep.m_hitNormalWorld);
      btPersistentManifold* m = this->getDispatcher()->getNewManifold(body, sweep.m_hitCollisionObject);
      this->m_predictiveManifolds.push_back(m);
      btVector3 pointB = from.getOrigin() + travel;
      btVector3 localB = sweep.m_hitCollisionObject->getWorldTransform().inverse() * pointB;
      btManifoldPoint pt(local.getOrigin(), localB, sweep.m_hitNormalWorld, gap);
      int index = m->addManifoldPoint(pt, true);
      btManifoldPoint& p = m->getContactPoint(index);
      p.m_combinedRestitution = 0;
      p.m_combinedFriction = gCalculateCombinedFrictionCallback(body, sweep.m_hitCollisionObject);
      p.m_positionWorldOnA = from.getOrigin();
      p.m_positionWorldOnB = pointB;
      p.m_index0 = c;  // which part struck
    }
  }

  PhysicsWorld::Impl* w_;
};

}  // namespace physics_detail

// ---------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl(const Config& c) : config(c) {
  if (config.softBodies) {
    collisionConfig = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
  } else {
    collisionConfig = std::make_unique<btDefaultCollisionConfiguration>();
  }
  dispatcher = std::make_unique<Dispatcher>(collisionConfig.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  if (config.softBodies) {
    auto* sw = new CcdWorld<btSoftRigidDynamicsWorld>(this, dispatcher.get(), broadphase.get(), solver.get(),
                                                      collisionConfig.get());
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
  gCalculateCombinedFrictionCallback = averageFriction;
  gCalculateCombinedRestitutionCallback = averageRestitution;
  gCompoundChildShapePairCallback = childShapePairFilter;
  gCompoundCompoundChildShapePairCallback = childShapePairFilter;
  queryObject.setCollisionShape(&querySphere);
  prevPairs.reserve(64);
  curPairs.reserve(64);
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

bool PhysicsWorld::Impl::isIgnored(uint32_t a, uint32_t b) const { return ignored.count(pairKey(a, b)) != 0; }

btTransform PhysicsWorld::Impl::bodyPivot(const BodyRec& b) const {
  return b.rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-b.com));
}

btTransform PhysicsWorld::Impl::colliderWorld(const ColliderRec& c) const {
  if (c.body != kNone) return bodyPivot(bodies[c.body]) * toBt(c.pose);
  return toBt(c.pose);
}

const btCollisionObject* PhysicsWorld::Impl::objectOf(const ColliderRec& c) const {
  if (c.body != kNone && !c.trigger) return bodies[c.body].rb;
  return c.object.get();
}

void PhysicsWorld::Impl::applyDamping(BodyRec& b) {
  // Per step the velocity is scaled by max(0, 1 - drag * dt); Bullet scales by
  // (1 - d)^dt, so pick d to give the same factor at the fixed step.
  float dt = config.fixedDeltaTime;
  auto toBullet = [dt](float drag) {
    float f = std::max(0.0f, 1.0f - drag * dt);
    return 1.0f - std::pow(f, 1.0f / dt);
  };
  b.rb->setDamping(toBullet(b.drag), toBullet(b.angularDrag));
}

void PhysicsWorld::Impl::setDampingField(BodyId id, float BodyRec::*field, float value, const char* what) {
  BodyRec* b = body(id);
  if (!b) return;
  if (!(finite(value) && value >= 0.0f)) {
    log::warn("physics: body '{}': {} {} must be >= 0; ignored", b->name, what, value);
    return;
  }
  b->*field = value;
  applyDamping(*b);
}

void PhysicsWorld::Impl::applyCcd(BodyRec& b) {
  // Compound bodies are swept per child (CcdWorld); the threshold only marks them.
  const btCollisionShape* s = b.rb->getCollisionShape();
  if (!b.continuous || b.kinematic || !(s->isConvex() || s->isCompound()) || b.solids.empty()) {
    b.rb->setCcdMotionThreshold(0.0f);
    b.rb->setCcdSweptSphereRadius(0.0f);
    return;
  }
  float r = smallestHalfSize(s);
  b.rb->setCcdSweptSphereRadius(0.6f * r);
  b.rb->setCcdMotionThreshold(0.5f * r);
}

void PhysicsWorld::Impl::applyMassProps(BodyRec& b) {
  btRigidBody* rb = b.rb;
  if (b.kinematic) {
    rb->setMassProps(0.0f, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; kinematic bodies must stay in
    // the moving list so their velocity is derived from their motion.
    rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                          btCollisionObject::CF_KINEMATIC_OBJECT);
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb->setMassProps(b.mass, toBt(b.inertia));
    rb->setCollisionFlags(rb->getCollisionFlags() &
                          ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
  }
  if (b.useGravity && !b.kinematic) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(world->getGravity());
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  rb->setLinearFactor(toBt(factorOf(b.constraints, FreezePositionX, FreezePositionY, FreezePositionZ)));
  rb->setAngularFactor(toBt(factorOf(b.constraints, FreezeRotationX, FreezeRotationY, FreezeRotationZ)));
  rb->updateInertiaTensor();
  applyDamping(b);
  applyCcd(b);
}

void PhysicsWorld::Impl::readdBody(BodyRec& b) {
  if (b.rb->getBroadphaseHandle()) world->removeRigidBody(b.rb);
  if (b.kinematic) {
    world->addRigidBody(b.rb, kGroupKinematic, kGroupDynamic | kGroupBodyTrigger | kGroupStaticTrigger);
  } else {
    world->addRigidBody(
        b.rb, kGroupDynamic,
        kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupBodyTrigger | kGroupStaticTrigger);
  }
}

void PhysicsWorld::Impl::rebuildBody(uint32_t slot) {
  BodyRec& b = bodies[slot];
  btTransform pivot = bodyPivot(b);
  btTransform pivotInterp =
      b.rb->getInterpolationWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-b.com));

  // Centre of mass: volume-weighted centre of the solid colliders.
  std::vector<float> volumes(b.solids.size());
  float total = 0.0f;
  glm::vec3 com(0.0f);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    const ColliderRec& c = colliders[b.solids[i]];
    volumes[i] = shapeVolume(c.desc, c.shape.get());
    total += volumes[i];
    com += volumes[i] * (c.pose.position + c.pose.rotation * shapeCentre(c.desc, c.shape.get()));
  }
  b.com = b.comPinned ? b.pinnedCom : (total > 0.0f ? com / total : glm::vec3(0.0f));

  if (b.rb->getBroadphaseHandle()) world->removeRigidBody(b.rb);

  std::unique_ptr<btCompoundShape> old = std::move(b.compound);
  btCollisionShape* shape = &emptyShape;
  btTransform toCom(btQuaternion::getIdentity(), toBt(-b.com));
  if (b.solids.size() == 1) {
    const ColliderRec& c = colliders[b.solids[0]];
    btTransform rel = toCom * toBt(c.pose);
    bool identity =
        rel.getOrigin().length2() < 1e-12f && std::abs(std::abs(rel.getRotation().w()) - 1.0f) < 1e-7f;
    if (identity) shape = c.shape.get();
  }
  if (!b.solids.empty() && shape == &emptyShape) {
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
    for (uint32_t cs : b.solids) {
      const ColliderRec& c = colliders[cs];
      b.compound->addChildShape(toCom * toBt(c.pose), c.shape.get());
    }
    b.compound->setUserPointer(this);
    shape = b.compound.get();
  }

  // Inertia: exact for one centred collider, otherwise the diagonal of the
  // summed child tensors (volume shares of the mass, parallel axis shifted).
  if (b.solids.empty()) {
    b.inertia = glm::vec3(0.1f * b.mass);  // a 0.5-radius ball
  } else if (!b.compound) {
    btVector3 in;
    shape->calculateLocalInertia(b.mass, in);
    b.inertia = toGlm(in);
  } else {
    glm::mat3 tensor(0.0f);
    for (size_t i = 0; i < b.solids.size(); ++i) {
      const ColliderRec& c = colliders[b.solids[i]];
      float m = total > 0.0f ? b.mass * volumes[i] / total : b.mass / float(b.solids.size());
      btVector3 in;
      c.shape->calculateLocalInertia(m, in);
      glm::mat3 r = glm::mat3_cast(c.pose.rotation);
      glm::mat3 local(0.0f);
      local[0][0] = in.x();
      local[1][1] = in.y();
      local[2][2] = in.z();
      glm::vec3 d = c.pose.position + c.pose.rotation * shapeCentre(c.desc, c.shape.get()) - b.com;
      glm::mat3 shift = glm::mat3(glm::dot(d, d)) - glm::outerProduct(d, d);
      tensor += r * local * glm::transpose(r) + m * shift;
    }
    b.inertia = glm::max(glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]), glm::vec3(1e-6f));
  }

  b.rb->setCollisionShape(shape);
  btTransform comT(btQuaternion::getIdentity(), toBt(b.com));
  b.rb->setWorldTransform(pivot * comT);
  b.rb->setInterpolationWorldTransform(pivotInterp * comT);
  if (!b.solids.empty()) {
    const PhysicsMaterial& m = colliders[b.solids[0]].material;
    b.rb->setFriction(m.friction);
    b.rb->setRestitution(m.bounciness);
  }
  applyMassProps(b);
  readdBody(b);
  old.reset();
  for (uint32_t j : b.joints) updateJointFrames(joints[j]);
  b.shapeDirty = false;
  posesDirty = true;
}

void PhysicsWorld::Impl::flushDirtyBodies() {
  for (uint32_t s : liveBodies)
    if (bodies[s].shapeDirty) rebuildBody(s);
}

void PhysicsWorld::Impl::addColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (!c.enabled || c.inWorld) return;
  if (c.body != kNone && !c.trigger) return;  // part of its body's shape
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = c.object.get();
  o->setCollisionShape(c.shape.get());
  o->setUserIndex(int(slot));
  o->setUserIndex2(kColliderObject);
  o->setFriction(c.material.friction);
  o->setRestitution(c.material.bounciness);
  int flags = 0;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= (c.body == kNone) ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  o->setCollisionFlags(flags);
  o->setWorldTransform(colliderWorld(c));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  int group, mask;
  if (c.body != kNone) {
    group = kGroupBodyTrigger;
    mask = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupBodyTrigger | kGroupStaticTrigger;
    o->forceActivationState(DISABLE_DEACTIVATION);
  } else if (c.trigger) {
    group = kGroupStaticTrigger;
    mask = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
    o->forceActivationState(ISLAND_SLEEPING);
  } else {
    group = kGroupStatic;
    mask = kGroupDynamic | kGroupBodyTrigger;
    o->forceActivationState(ISLAND_SLEEPING);
  }
  world->addCollisionObject(o, group, mask);
  c.inWorld = true;
}

void PhysicsWorld::Impl::removeColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (!c.inWorld) return;
  world->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

void PhysicsWorld::Impl::syncBodyTriggers(const BodyRec& b) {
  if (b.triggers.empty()) return;
  btTransform pivot = bodyPivot(b);
  for (uint32_t cs : b.triggers) {
    ColliderRec& c = colliders[cs];
    if (c.inWorld) c.object->setWorldTransform(pivot * toBt(c.pose));
  }
}

void PhysicsWorld::Impl::syncForQueries() {
  if (!posesDirty) return;
  flushDirtyBodies();
  for (uint32_t s : liveBodies) syncBodyTriggers(bodies[s]);
  world->updateAabbs();
  posesDirty = false;
}

void PhysicsWorld::Impl::endPairsOf(uint32_t slot, uint32_t other) {
  auto it = std::remove_if(prevPairs.begin(), prevPairs.end(), [&](const PairRec& p) {
    bool hit = (p.a == slot || p.b == slot) && (other == kNone || p.a == other || p.b == other);
    if (!hit) return false;
    const ColliderRec& ca = colliders[p.a];
    const ColliderRec& cb = colliders[p.b];
    if (p.trigger) {
      TriggerEvent e;
      e.phase = ContactPhase::End;
      e.a = colliderHandle(p.a);
      e.b = colliderHandle(p.b);
      e.userA = ca.user;
      e.userB = cb.user;
      triggerEvents.push_back(e);
    } else {
      ContactEvent e;
      e.phase = ContactPhase::End;
      e.a = colliderHandle(p.a);
      e.b = colliderHandle(p.b);
      e.bodyA = bodyHandle(ca.body);
      e.bodyB = bodyHandle(cb.body);
      e.userA = ca.user;
      e.userB = cb.user;
      e.bodyUserA = ca.body != kNone ? bodies[ca.body].user : 0;
      e.bodyUserB = cb.body != kNone ? bodies[cb.body].user : 0;
      contactEvents.push_back(e);
    }
    return true;
  });
  prevPairs.erase(it, prevPairs.end());
}

void PhysicsWorld::Impl::clearManifoldsBetween(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a || !b) return;
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if ((m->getBody0() == a && m->getBody1() == b) || (m->getBody0() == b && m->getBody1() == a))
      m->clearManifold();
  }
}

// ---- joints

void PhysicsWorld::Impl::updateJointFrames(JointRec& j) {
  btTransform fa = btTransform(btQuaternion::getIdentity(), toBt(-bodies[j.body].com)) * j.frameA;
  btTransform fb = j.frameB;
  if (j.connected != kNone)
    fb = btTransform(btQuaternion::getIdentity(), toBt(-bodies[j.connected].com)) * j.frameB;
  j.c->setFrames(fa, fb);
}

void PhysicsWorld::Impl::applyJointLimits(JointRec& j) {
  const JointLimits& l = j.limits;
  btVector3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    switch (l.linear[i]) {
      case JointMotion::Locked:
        lo[i] = 0;
        hi[i] = 0;
        break;
      case JointMotion::Limited:
        lo[i] = -l.linearLimit;
        hi[i] = l.linearLimit;
        break;
      case JointMotion::Free:
        lo[i] = 1;
        hi[i] = -1;
        break;  // lower > upper: free
    }
  }
  j.c->setLinearLowerLimit(lo);
  j.c->setLinearUpperLimit(hi);

  // The middle Euler axis only reaches +-90 degrees: put the narrowest range there.
  float range[3];
  float alo[3], ahi[3];
  const float sym[3] = {0.0f, l.angularYLimit, l.angularZLimit};
  for (int i = 0; i < 3; ++i) {
    switch (l.angular[i]) {
      case JointMotion::Locked:
        range[i] = 0;
        alo[i] = 0;
        ahi[i] = 0;
        break;
      case JointMotion::Limited:
        if (i == 0) {
          // Limits are for this body relative to the connected one; Bullet
          // measures the other way round.
          alo[i] = -l.highAngularXLimit;
          ahi[i] = -l.lowAngularXLimit;
        } else {
          alo[i] = -std::abs(sym[i]);
          ahi[i] = std::abs(sym[i]);
        }
        range[i] = ahi[i] - alo[i];
        break;
      case JointMotion::Free:
        range[i] = 1000;
        alo[i] = 1;
        ahi[i] = -1;
        break;
    }
  }
  int middle = 1;
  if (range[2] < range[middle]) middle = 2;
  if (range[0] < range[middle]) middle = 0;
  RotateOrder order = middle == 0 ? RO_YXZ : (middle == 1 ? RO_XYZ : RO_XZY);
  if (l.angular[middle] == JointMotion::Limited) {
    alo[middle] = std::max(alo[middle], -89.0f);
    ahi[middle] = std::min(ahi[middle], 89.0f);
  }
  j.c->setRotationOrder(order);
  for (int i = 0; i < 3; ++i) {
    float a = l.angular[i] == JointMotion::Free ? alo[i] : alo[i] * kDegToRad;
    float b = l.angular[i] == JointMotion::Free ? ahi[i] : ahi[i] * kDegToRad;
    j.c->setLimit(3 + i, a, b);
  }
  bodies[j.body].rb->activate(true);
  if (j.connected != kNone) bodies[j.connected].rb->activate(true);
}

void PhysicsWorld::Impl::destroyJointSlot(uint32_t slot) {
  JointRec& j = joints[slot];
  world->removeConstraint(j.c.get());
  for (uint32_t bs : {j.body, j.connected}) {
    if (bs == kNone) continue;
    auto& list = bodies[bs].joints;
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    bodies[bs].rb->activate(true);
  }
  j.c.reset();
  j.alive = false;
  j.generation++;
  freeJoints.push_back(slot);
}

// ---- per step

void PhysicsWorld::Impl::preStep() {
  flushDirtyBodies();
  const float dt = config.fixedDeltaTime;
  const float maxSpeed2 = config.maxSpeed * config.maxSpeed;
  for (uint32_t s : liveBodies) {
    BodyRec& b = bodies[s];
    btRigidBody* rb = b.rb;
    if (!b.kinematic) {
      if (b.pending) {
        glm::vec3 lf = factorOf(b.constraints, FreezePositionX, FreezePositionY, FreezePositionZ);
        glm::vec3 af = factorOf(b.constraints, FreezeRotationX, FreezeRotationY, FreezeRotationZ);
        rb->setLinearVelocity(rb->getLinearVelocity() + toBt((b.dv + b.accel * dt) * lf));
        rb->setAngularVelocity(rb->getAngularVelocity() + toBt((b.dw + b.angAccel * dt) * af));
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
  gatherPairs();
  emitEvents();
  posesDirty = true;
  steps++;
}

void PhysicsWorld::Impl::gatherPairs() {
  curPairs.clear();
  const float offset = config.contactOffset;
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (o0->getUserIndex2() == 0 || o1->getUserIndex2() == 0) continue;  // not ours
    bool trigger =
        (o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      float d = pt.getDistance();
      if (trigger ? d >= 0.0f : (d >= offset && pt.getAppliedImpulse() <= 0.0f)) continue;
      bool touching = trigger || d < offset;
      uint32_t c0 = colliderOf(o0, pt.m_index0), c1 = colliderOf(o1, pt.m_index1);
      if (c0 == kNone || c1 == kNone || c0 == c1) continue;
      bool swapped = c0 > c1;
      uint64_t key = pairKey(c0, c1);
      if (curPairs.empty() || curPairs.back().key != key) {
        PairRec p;
        p.key = key;
        p.a = swapped ? c1 : c0;
        p.b = swapped ? c0 : c1;
        p.trigger = trigger;
        curPairs.push_back(p);
      }
      PairRec& p = curPairs.back();
      p.touching = p.touching || touching;
      glm::vec3 normal = toGlm(pt.m_normalWorldOnB);  // points from o1 towards o0
      if (swapped) normal = -normal;
      p.impulse += normal * float(pt.getAppliedImpulse());
      if (p.pointCount < 4) {
        ContactPoint& cp = p.points[p.pointCount++];
        cp.point = toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
        cp.normal = normal;
        cp.separation = d;
      }
    }
  }
  if (curPairs.size() > 1) {
    std::sort(curPairs.begin(), curPairs.end(),
              [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
    size_t w = 0;
    for (size_t r = 1; r < curPairs.size(); ++r) {
      PairRec& dst = curPairs[w];
      PairRec& src = curPairs[r];
      if (src.key == dst.key) {
        dst.impulse += src.impulse;
        dst.trigger = dst.trigger || src.trigger;
        dst.touching = dst.touching || src.touching;
        for (int k = 0; k < src.pointCount && dst.pointCount < 4; ++k)
          dst.points[dst.pointCount++] = src.points[k];
      } else {
        curPairs[++w] = src;
      }
    }
    curPairs.resize(w + 1);
  }
  // Speculative-only pairs are not touching yet; keep their impulse aside, with the
  // impact they came in with.
  curApproach.clear();
  size_t w = 0;
  for (size_t r = 0; r < curPairs.size(); ++r) {
    if (curPairs[r].touching) {
      if (w != r) curPairs[w] = curPairs[r];
      ++w;
    } else {
      PairRec& p = curPairs[r];
      if (!p.trigger) p.impact = approachImpulse(p);
      curApproach.push_back(p);
    }
  }
  curPairs.resize(w);
}

void PhysicsWorld::Impl::emitEvents() {
  auto emit = [&](const PairRec& p, ContactPhase phase) {
    const ColliderRec& ca = colliders[p.a];
    const ColliderRec& cb = colliders[p.b];
    if (p.trigger) {
      TriggerEvent e;
      e.phase = phase;
      e.a = colliderHandle(p.a);
      e.b = colliderHandle(p.b);
      e.userA = ca.user;
      e.userB = cb.user;
      triggerEvents.push_back(e);
    } else {
      ContactEvent e;
      e.phase = phase;
      e.a = colliderHandle(p.a);
      e.b = colliderHandle(p.b);
      e.bodyA = bodyHandle(ca.body);
      e.bodyB = bodyHandle(cb.body);
      e.userA = ca.user;
      e.userB = cb.user;
      e.bodyUserA = ca.body != kNone ? bodies[ca.body].user : 0;
      e.bodyUserB = cb.body != kNone ? bodies[cb.body].user : 0;
      if (phase != ContactPhase::End) {
        e.impulse = p.impulse;
        e.pointCount = p.pointCount;
        e.points = p.points;
      }
      contactEvents.push_back(e);
    }
  };
  size_t i = 0, j = 0;
  while (i < prevPairs.size() || j < curPairs.size()) {
    if (j == curPairs.size() || (i < prevPairs.size() && prevPairs[i].key < curPairs[j].key)) {
      emit(prevPairs[i++], ContactPhase::End);
    } else if (i == prevPairs.size() || curPairs[j].key < prevPairs[i].key) {
      PairRec& p = curPairs[j++];
      // A fast body is often slowed by a speculative contact the step before
      // it touches: that impulse belongs to this impact.
      auto it = std::lower_bound(prevApproach.begin(), prevApproach.end(), p.key,
                                 [](const PairRec& x, uint64_t k) { return x.key < k; });
      glm::vec3 impact = p.trigger ? glm::vec3(0.0f) : approachImpulse(p);
      if (it != prevApproach.end() && it->key == p.key) {
        p.impulse += it->impulse;
        if (glm::dot(it->impact, it->impact) > glm::dot(impact, impact)) impact = it->impact;
      }
      // A Begin carries the whole impact: jointed bodies pass their momentum through a
      // contact over several steps (or spread it over several contacts), so the
      // solver's first step can say much less than what came in.
      if (glm::dot(impact, impact) > glm::dot(p.impulse, p.impulse)) p.impulse = impact;
      emit(p, ContactPhase::Begin);
    } else {
      if (prevPairs[i].trigger != curPairs[j].trigger) {
        emit(prevPairs[i], ContactPhase::End);
        emit(curPairs[j], ContactPhase::Begin);
      } else {
        if (curPairs[j].trigger || reportContactStay) emit(curPairs[j], ContactPhase::Stay);
      }
      ++i;
      ++j;
    }
  }
  std::swap(prevPairs, curPairs);
  std::swap(prevApproach, curApproach);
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

// ---- bodies

BodyId PhysicsWorld::createBody(const BodyDesc& d, std::string_view name) {
  Impl& w = *impl_;
  if (w.stepping) {
    log::error("physics: body '{}' created during a step; ignored", name);
    return {};
  }
  BodyDesc desc = d;
  if (!finite(desc.pose)) {
    log::warn("physics: body '{}': pose is not finite; using the origin", name);
    desc.pose = Pose{};
  }
  if (!(finite(desc.mass) && desc.mass > 0.0f)) {
    log::warn("physics: body '{}': mass {} must be positive; using 1", name, desc.mass);
    desc.mass = 1.0f;
  }
  if (!(finite(desc.drag) && desc.drag >= 0.0f)) {
    log::warn("physics: body '{}': drag {} must be >= 0; using 0", name, desc.drag);
    desc.drag = 0.0f;
  }
  if (!(finite(desc.angularDrag) && desc.angularDrag >= 0.0f)) {
    log::warn("physics: body '{}': angular drag {} must be >= 0; using 0.05", name, desc.angularDrag);
    desc.angularDrag = 0.05f;
  }
  const uint32_t slot = claimSlot(w.bodies, w.freeBodies);
  BodyRec& b = w.bodies[slot];
  b.name = std::string(name);
  b.mass = desc.mass;
  b.drag = desc.drag;
  b.angularDrag = desc.angularDrag;
  b.kinematic = desc.isKinematic;
  b.useGravity = desc.useGravity;
  b.continuous = desc.continuous;
  b.user = desc.user;
  b.inertia = glm::vec3(0.1f * b.mass);
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, &w.emptyShape, toBt(b.inertia));
  info.m_startWorldTransform = toBt(normalized(desc.pose));
  b.rb = new btRigidBody(info);
  b.rb->setUserIndex(int(slot));
  b.rb->setUserIndex2(kBodyObject);
  // Sleep once nearly still (about 0.1 units/s) rather than Bullet's brisk default.
  b.rb->setSleepingThresholds(0.1f, 0.1f);
  w.applyMassProps(b);
  w.readdBody(b);
  w.liveBodies.push_back(slot);
  w.posesDirty = true;
  return BodyId{slot, b.generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b || w.stepping) return;
  while (!b->joints.empty()) w.destroyJointSlot(b->joints.back());
  btTransform pivot = w.bodyPivot(*b);
  // Its colliders stay where they are, now static.
  std::vector<uint32_t> attached = b->solids;
  attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
  b->solids.clear();
  b->triggers.clear();
  w.world->removeRigidBody(b->rb);
  for (uint32_t cs : attached) {
    ColliderRec& c = w.colliders[cs];
    w.removeColliderObject(cs);
    c.pose = toPose(pivot * toBt(c.pose));
    c.body = kNone;
    w.addColliderObject(cs);
  }
  delete b->rb;
  b->rb = nullptr;
  b->compound.reset();
  b->alive = false;
  b->generation++;
  w.liveBodies.erase(std::remove(w.liveBodies.begin(), w.liveBodies.end(), id.index), w.liveBodies.end());
  w.freeBodies.push_back(id.index);
  w.anyBodyTriggers = false;
  for (uint32_t s : w.liveBodies) w.anyBodyTriggers |= !w.bodies[s].triggers.empty();
}

bool PhysicsWorld::valid(BodyId id) const { return impl_->body(id) != nullptr; }

Pose PhysicsWorld::bodyPose(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  if (!b) return {};
  return toPose(impl_->bodyPivot(*b));
}

void PhysicsWorld::teleportBody(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(pose)) {
    log::warn("physics: body '{}': teleport to a non-finite pose ignored", b->name);
    return;
  }
  btTransform t = toBt(normalized(pose)) * btTransform(btQuaternion::getIdentity(), toBt(b->com));
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  if (!b->kinematic) b->rb->activate(true);
  w.posesDirty = true;
}

void PhysicsWorld::moveKinematic(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!b->kinematic) {
    teleportBody(id, pose);
    return;
  }
  if (!finite(pose)) {
    log::warn("physics: body '{}': kinematic move to a non-finite pose ignored", b->name);
    return;
  }
  // Bullet derives the kinematic velocity from the change of the world
  // transform against the interpolation transform at the next step. A jump
  // faster than the speed cap is a reset, not a motion: no velocity from it.
  btTransform t = toBt(normalized(pose)) * btTransform(btQuaternion::getIdentity(), toBt(b->com));
  btScalar jump = (t.getOrigin() - b->rb->getInterpolationWorldTransform().getOrigin()).length();
  b->rb->setWorldTransform(t);
  if (jump > w.config.maxSpeed * w.config.fixedDeltaTime) b->rb->setInterpolationWorldTransform(t);
  w.posesDirty = true;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!(finite(mass) && mass > 0.0f)) {
    log::warn("physics: body '{}': mass {} must be positive; ignored", b->name, mass);
    return;
  }
  float scale = mass / b->mass;
  b->mass = mass;
  b->inertia *= scale;
  w.applyMassProps(*b);
}
float PhysicsWorld::mass(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::setDrag(BodyId id, float drag) {
  impl_->setDampingField(id, &BodyRec::drag, drag, "drag");
}
float PhysicsWorld::drag(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->drag : 0.0f;
}
void PhysicsWorld::setAngularDrag(BodyId id, float drag) {
  impl_->setDampingField(id, &BodyRec::angularDrag, drag, "angular drag");
}
float PhysicsWorld::angularDrag(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b || b->kinematic == kinematic) return;
  if (w.stepping) return;
  b->kinematic = kinematic;
  btRigidBody* rb = b->rb;
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb->clearForces();
  b->dv = b->accel = b->dw = b->angAccel = glm::vec3(0.0f);
  b->pending = false;
  if (b->shapeDirty) w.rebuildBody(id.index);
  w.applyMassProps(*b);
  w.readdBody(*b);
  if (!kinematic) rb->activate(true);
  for (uint32_t j : b->joints) {
    JointRec& jr = w.joints[j];
    uint32_t other = jr.body == id.index ? jr.connected : jr.body;
    if (other != kNone) w.bodies[other].rb->activate(true);
  }
}
bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->kinematic;
}

void PhysicsWorld::setUseGravity(BodyId id, bool use) {
  BodyRec* b = impl_->body(id);
  if (!b || b->useGravity == use) return;
  b->useGravity = use;
  impl_->applyMassProps(*b);
  b->rb->activate(true);
}
bool PhysicsWorld::useGravity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->useGravity;
}
void PhysicsWorld::setContinuous(BodyId id, bool continuous) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  b->continuous = continuous;
  impl_->applyCcd(*b);
}
bool PhysicsWorld::continuous(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->continuous;
}
void PhysicsWorld::setConstraints(BodyId id, int flags) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (flags & ~FreezeAll) {
    log::warn("physics: body '{}': constraint flags {} have unknown bits; ignored", b->name, flags);
    return;
  }
  b->constraints = flags;
  impl_->applyMassProps(*b);
  glm::vec3 lf = factorOf(flags, FreezePositionX, FreezePositionY, FreezePositionZ);
  glm::vec3 af = factorOf(flags, FreezeRotationX, FreezeRotationY, FreezeRotationZ);
  b->rb->setLinearVelocity(b->rb->getLinearVelocity() * toBt(lf));
  b->rb->setAngularVelocity(b->rb->getAngularVelocity() * toBt(af));
}
int PhysicsWorld::constraints(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->constraints : 0;
}
void PhysicsWorld::setMaxAngularVelocity(BodyId id, float v) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!(v >= 0.0f) || std::isnan(v)) {
    log::warn("physics: body '{}': max angular velocity {} must be >= 0; ignored", b->name, v);
    return;
  }
  b->maxAngularVelocity = v;
}
float PhysicsWorld::maxAngularVelocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->maxAngularVelocity : 0.0f;
}

void PhysicsWorld::setVelocity(BodyId id, glm::vec3 v) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!finite(v)) {
    log::warn("physics: body '{}': velocity is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  b->rb->setLinearVelocity(toBt(v));
  if (glm::dot(v, v) > 0.0f) b->rb->activate(true);
}
glm::vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}
void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 v) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!finite(v)) {
    log::warn("physics: body '{}': angular velocity is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  b->rb->setAngularVelocity(toBt(v));
  if (glm::dot(v, v) > 0.0f) b->rb->activate(true);
}
glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}
glm::vec3 PhysicsWorld::pointVelocity(BodyId id, glm::vec3 p) const {
  const BodyRec* b = impl_->body(id);
  if (!b) return glm::vec3(0.0f);
  btVector3 rel = toBt(p) - b->rb->getCenterOfMassPosition();
  return toGlm(b->rb->getVelocityInLocalPoint(rel));
}

void PhysicsWorld::setCenterOfMass(BodyId id, glm::vec3 local) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(local)) {
    log::warn("physics: body '{}': centre of mass is not finite; ignored", b->name);
    return;
  }
  // The pivot stays where it is while the centre moves.
  b->comPinned = true;
  b->pinnedCom = local;
  w.rebuildBody(id.index);
}
void PhysicsWorld::resetCenterOfMass(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  b->comPinned = false;
  impl_->rebuildBody(id.index);
}
glm::vec3 PhysicsWorld::centerOfMass(BodyId id) const {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return glm::vec3(0.0f);
  if (b->shapeDirty) w.rebuildBody(id.index);
  return b->com;
}
glm::vec3 PhysicsWorld::worldCenterOfMass(BodyId id) const {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return glm::vec3(0.0f);
  if (b->shapeDirty) w.rebuildBody(id.index);
  return toGlm(b->rb->getCenterOfMassPosition());
}
glm::vec3 PhysicsWorld::inertiaTensor(BodyId id) const {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return glm::vec3(0.0f);
  if (b->shapeDirty) w.rebuildBody(id.index);
  return b->inertia;
}

void PhysicsWorld::addForce(BodyId id, glm::vec3 f, ForceMode mode) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!finite(f)) {
    log::warn("physics: body '{}': force is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  switch (mode) {
    case ForceMode::Force:
      b->accel += f / b->mass;
      break;
    case ForceMode::Acceleration:
      b->accel += f;
      break;
    case ForceMode::Impulse:
      b->dv += f / b->mass;
      break;
    case ForceMode::VelocityChange:
      b->dv += f;
      break;
    default:
      log::warn("physics: body '{}': unknown force mode {}; ignored", b->name, int(mode));
      return;
  }
  b->pending = true;
  b->rb->activate(true);
}

void PhysicsWorld::addTorque(BodyId id, glm::vec3 t, ForceMode mode) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(t)) {
    log::warn("physics: body '{}': torque is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  if (b->shapeDirty) w.rebuildBody(id.index);
  auto inverseInertia = [&](glm::vec3 v) { return toGlm(b->rb->getInvInertiaTensorWorld() * toBt(v)); };
  switch (mode) {
    case ForceMode::Force:
      b->angAccel += inverseInertia(t);
      break;
    case ForceMode::Acceleration:
      b->angAccel += t;
      break;
    case ForceMode::Impulse:
      b->dw += inverseInertia(t);
      break;
    case ForceMode::VelocityChange:
      b->dw += t;
      break;
    default:
      log::warn("physics: body '{}': unknown force mode {}; ignored", b->name, int(mode));
      return;
  }
  b->pending = true;
  b->rb->activate(true);
}

void PhysicsWorld::addForceAtPosition(BodyId id, glm::vec3 f, glm::vec3 p, ForceMode mode) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(f) || !finite(p)) {
    log::warn("physics: body '{}': force or point is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  if (b->shapeDirty) w.rebuildBody(id.index);
  glm::vec3 r = p - toGlm(b->rb->getCenterOfMassPosition());
  addForce(id, f, mode);
  addTorque(id, glm::cross(r, f), mode);
}

void PhysicsWorld::addExplosionForce(BodyId id, float strength, glm::vec3 centre, float radius, float upwards,
                                     ForceMode mode) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(strength) || !finite(centre) || !finite(radius) || !finite(upwards)) {
    log::warn("physics: body '{}': explosion values are not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  if (b->shapeDirty) w.rebuildBody(id.index);
  glm::vec3 com = toGlm(b->rb->getCenterOfMassPosition());
  float dist = glm::length(com - centre);
  radius = std::abs(radius);
  if (radius > 0.0f && dist > radius) return;
  float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  glm::vec3 dir = com - (centre - glm::vec3(0.0f, upwards, 0.0f));
  float len = glm::length(dir);
  dir = len > 0.00001f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
  addForce(id, dir * (strength * falloff), mode);
}

void PhysicsWorld::sleep(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (!b || b->kinematic) return;
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->dv = b->accel = b->dw = b->angAccel = glm::vec3(0.0f);
  b->pending = false;
  b->rb->setActivationState(ISLAND_SLEEPING);
}
void PhysicsWorld::wakeUp(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (b) b->rb->activate(true);
}
bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}
uint64_t PhysicsWorld::bodyUser(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->user : 0;
}
void PhysicsWorld::setBodyUser(BodyId id, uint64_t user) {
  if (BodyRec* b = impl_->body(id)) b->user = user;
}

// ---- colliders

ColliderId PhysicsWorld::createCollider(const ColliderDesc& d, std::string_view name) {
  Impl& w = *impl_;
  if (w.stepping) {
    log::error("physics: collider '{}' created during a step; ignored", name);
    return {};
  }
  ColliderDesc desc = d;
  if (!validShape(desc.shape, name)) return {};
  if (!finite(desc.pose)) {
    log::warn("physics: collider '{}': pose is not finite; using the origin", name);
    desc.pose = Pose{};
  }
  if (desc.body && !w.body(desc.body)) {
    log::warn("physics: collider '{}': body handle is stale; made static", name);
    desc.body = {};
  }
  if (desc.layer < 0 || desc.layer > 31) {
    log::warn("physics: collider '{}': layer {} is outside 0..31; using 0", name, desc.layer);
    desc.layer = 0;
  }
  if (!finite(desc.material.friction) || desc.material.friction < 0.0f || !finite(desc.material.bounciness) ||
      desc.material.bounciness < 0.0f) {
    log::warn("physics: collider '{}': material values must be >= 0; using defaults", name);
    desc.material = PhysicsMaterial{};
  }
  const uint32_t slot = claimSlot(w.colliders, w.freeColliders);
  ColliderRec& c = w.colliders[slot];
  c.name = std::string(name);
  c.desc = desc.shape;
  c.shape = makeShape(c.desc, c.hullPoints, name);
  c.shape->setUserIndex(int(slot));
  c.shape->setUserPointer(&w);
  c.pose = normalized(desc.pose);
  c.trigger = desc.isTrigger;
  c.enabled = desc.enabled;
  c.layer = desc.layer;
  c.material = desc.material;
  c.seq = w.nextSeq++;
  c.user = desc.user;
  c.body = desc.body ? desc.body.index : kNone;
  if (c.enabled) {
    if (c.body != kNone && !c.trigger) {
      w.bodies[c.body].solids.push_back(slot);
      w.bodies[c.body].shapeDirty = true;
    } else {
      if (c.body != kNone) {
        w.bodies[c.body].triggers.push_back(slot);
        w.anyBodyTriggers = true;
      }
      w.addColliderObject(slot);
    }
  }
  w.posesDirty = true;
  return ColliderId{slot, c.generation};
}

namespace {

// Takes a collider out of the simulation (its body's shape or its own object),
// ending its pairs. Its record stays.
void detach(PhysicsWorld::Impl& w, uint32_t slot) {
  ColliderRec& c = w.colliders[slot];
  w.endPairsOf(slot);
  if (c.body != kNone) {
    BodyRec& b = w.bodies[c.body];
    auto drop = [slot](std::vector<uint32_t>& v) { v.erase(std::remove(v.begin(), v.end(), slot), v.end()); };
    size_t before = b.solids.size();
    drop(b.solids);
    drop(b.triggers);
    // The body must stop using this shape before it can change or go away.
    if (b.solids.size() != before) w.rebuildBody(c.body);
  }
  w.removeColliderObject(slot);
}

// Puts an enabled collider back into the simulation.
void attach(PhysicsWorld::Impl& w, uint32_t slot) {
  ColliderRec& c = w.colliders[slot];
  if (!c.enabled) return;
  if (c.body != kNone && !c.trigger) {
    w.bodies[c.body].solids.push_back(slot);
    w.bodies[c.body].shapeDirty = true;
  } else {
    if (c.body != kNone) {
      w.bodies[c.body].triggers.push_back(slot);
      w.anyBodyTriggers = true;
    }
    w.addColliderObject(slot);
  }
  w.posesDirty = true;
}

}  // namespace

void PhysicsWorld::destroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || w.stepping) return;
  detach(w, id.index);
  for (auto it = w.ignored.begin(); it != w.ignored.end();) {
    if (uint32_t(*it >> 32) == id.index || uint32_t(*it) == id.index)
      it = w.ignored.erase(it);
    else
      ++it;
  }
  c->object.reset();
  c->shape.reset();
  c->hullPoints.clear();
  c->alive = false;
  c->generation++;
  w.freeColliders.push_back(id.index);
}

bool PhysicsWorld::valid(ColliderId id) const { return impl_->collider(id) != nullptr; }

void PhysicsWorld::setColliderShape(ColliderId id, const ShapeDesc& shape) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || w.stepping) return;
  if (!validShape(shape, c->name)) return;
  // Pairs carry on if the new shape still touches (no End/Begin in between).
  std::vector<PairRec> kept;
  for (const PairRec& p : w.prevPairs)
    if (p.a == id.index || p.b == id.index) kept.push_back(p);
  w.prevPairs.erase(std::remove_if(w.prevPairs.begin(), w.prevPairs.end(),
                                   [&](const PairRec& p) { return p.a == id.index || p.b == id.index; }),
                    w.prevPairs.end());
  detach(w, id.index);
  ShapeDesc d = shape;
  c->desc = d;
  c->shape = makeShape(c->desc, c->hullPoints, c->name);
  c->shape->setUserIndex(int(id.index));
  c->shape->setUserPointer(&w);
  if (c->object) c->object->setCollisionShape(c->shape.get());
  attach(w, id.index);
  w.prevPairs.insert(w.prevPairs.end(), kept.begin(), kept.end());
  std::sort(w.prevPairs.begin(), w.prevPairs.end(),
            [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
}

void PhysicsWorld::setColliderPose(ColliderId id, const Pose& pose) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c) return;
  if (!finite(pose)) {
    log::warn("physics: collider '{}': pose is not finite; ignored", c->name);
    return;
  }
  c->pose = normalized(pose);
  if (c->body != kNone && !c->trigger) {
    if (c->enabled) w.bodies[c->body].shapeDirty = true;
  } else if (c->inWorld) {
    c->object->setWorldTransform(w.colliderWorld(*c));
  }
  w.posesDirty = true;
}

Pose PhysicsWorld::colliderPose(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->pose : Pose{};
}
Pose PhysicsWorld::colliderWorldPose(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? toPose(impl_->colliderWorld(*c)) : Pose{};
}

void PhysicsWorld::attachCollider(ColliderId id, BodyId body, const Pose& localPose) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || w.stepping) return;
  if (!finite(localPose)) {
    log::warn("physics: collider '{}': pose is not finite; ignored", c->name);
    return;
  }
  if (body && !w.body(body)) {
    log::warn("physics: collider '{}': body handle is stale; ignored", c->name);
    return;
  }
  // Pairs of the collider carry on through the move.
  std::vector<PairRec> kept;
  for (const PairRec& p : w.prevPairs)
    if (p.a == id.index || p.b == id.index) kept.push_back(p);
  w.prevPairs.erase(std::remove_if(w.prevPairs.begin(), w.prevPairs.end(),
                                   [&](const PairRec& p) { return p.a == id.index || p.b == id.index; }),
                    w.prevPairs.end());
  detach(w, id.index);
  c->body = body ? body.index : kNone;
  c->pose = normalized(localPose);
  attach(w, id.index);
  for (const PairRec& p : kept) {
    uint32_t other = p.a == id.index ? p.b : p.a;
    // A collider never touches its own body.
    if (c->body != kNone && w.colliders[other].body == c->body) continue;
    w.prevPairs.push_back(p);
  }
  std::sort(w.prevPairs.begin(), w.prevPairs.end(),
            [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? impl_->bodyHandle(c->body) : BodyId{};
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || c->enabled == enabled || w.stepping) return;
  if (!enabled) {
    detach(w, id.index);
    c->enabled = false;
  } else {
    c->enabled = true;
    attach(w, id.index);
  }
}
bool PhysicsWorld::colliderEnabled(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c && c->enabled;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || c->trigger == trigger || w.stepping) return;
  detach(w, id.index);
  c->trigger = trigger;
  attach(w, id.index);
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c && c->trigger;
}
void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
  ColliderRec* c = impl_->collider(id);
  if (!c) return;
  if (layer < 0 || layer > 31) {
    log::warn("physics: collider '{}': layer {} is outside 0..31; ignored", c->name, layer);
    return;
  }
  c->layer = layer;
}
int PhysicsWorld::colliderLayer(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->layer : 0;
}
void PhysicsWorld::setColliderMaterial(ColliderId id, const PhysicsMaterial& m) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c) return;
  if (!finite(m.friction) || m.friction < 0.0f || !finite(m.bounciness) || m.bounciness < 0.0f) {
    log::warn("physics: collider '{}': friction {} / bounciness {} must be >= 0; ignored", c->name,
              m.friction, m.bounciness);
    return;
  }
  c->material = m;
  if (c->object) {
    c->object->setFriction(m.friction);
    c->object->setRestitution(m.bounciness);
  }
  if (c->body != kNone) {
    BodyRec& b = w.bodies[c->body];
    if (!b.solids.empty() && b.solids[0] == id.index) {
      b.rb->setFriction(m.friction);
      b.rb->setRestitution(m.bounciness);
    }
  }
}
PhysicsMaterial PhysicsWorld::colliderMaterial(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->material : PhysicsMaterial{};
}
uint64_t PhysicsWorld::colliderUser(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->user : 0;
}
void PhysicsWorld::setColliderUser(ColliderId id, uint64_t user) {
  if (ColliderRec* c = impl_->collider(id)) c->user = user;
}
std::pair<glm::vec3, glm::vec3> PhysicsWorld::colliderBounds(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  if (!c) return {glm::vec3(0.0f), glm::vec3(0.0f)};
  btVector3 mn, mx;
  c->shape->getAabb(impl_->colliderWorld(*c), mn, mx);
  return {toGlm(mn), toGlm(mx)};
}

void PhysicsWorld::setIgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
  Impl& w = *impl_;
  ColliderRec* ca = w.collider(a);
  ColliderRec* cb = w.collider(b);
  if (!ca || !cb || a == b) return;
  uint64_t key = pairKey(a.index, b.index);
  if (ignore) {
    if (!w.ignored.insert(key).second) return;
    w.endPairsOf(a.index, b.index);
    w.clearManifoldsBetween(w.objectOf(*ca), w.objectOf(*cb));
  } else {
    if (w.ignored.erase(key) == 0) return;
  }
  for (ColliderRec* c : {ca, cb})
    if (c->body != kNone) w.bodies[c->body].rb->activate(true);
}
bool PhysicsWorld::isIgnoringCollision(ColliderId a, ColliderId b) const {
  if (!impl_->collider(a) || !impl_->collider(b)) return false;
  return impl_->isIgnored(a.index, b.index);
}

// ---- joints

JointId PhysicsWorld::createJoint(const JointDesc& d) {
  Impl& w = *impl_;
  BodyRec* a = w.body(d.body);
  if (!a) {
    log::warn("physics: joint needs a live body; ignored");
    return {};
  }
  if (w.stepping) return {};
  BodyRec* bb = nullptr;
  if (d.connected) {
    bb = w.body(d.connected);
    if (!bb || d.connected == d.body) {
      log::warn("physics: joint on '{}': connected body is stale or the body itself; ignored", a->name);
      return {};
    }
  }
  if (!finite(d.anchor) || !finite(d.axis) || !finite(d.secondaryAxis) || !finite(d.connectedAnchor)) {
    log::warn("physics: joint on '{}': anchor or axes are not finite; ignored", a->name);
    return {};
  }
  if (a->shapeDirty) w.rebuildBody(d.body.index);
  if (bb && bb->shapeDirty) w.rebuildBody(d.connected.index);

  // Joint frame: x along the axis, y along the secondary axis made orthogonal.
  glm::vec3 x = glm::length(d.axis) > 1e-5f ? glm::normalize(d.axis) : glm::vec3(1, 0, 0);
  glm::vec3 y = d.secondaryAxis - x * glm::dot(x, d.secondaryAxis);
  if (glm::length(y) < 1e-5f) {
    y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    y = y - x * glm::dot(x, y);
  }
  y = glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);

  const uint32_t slot = claimSlot(w.joints, w.freeJoints);
  JointRec& j = w.joints[slot];
  j.body = d.body.index;
  j.connected = bb ? d.connected.index : kNone;
  j.limits = d.limits;
  j.enableCollision = d.enableCollision;
  j.frameA = btTransform(basis, toBt(d.anchor));
  btTransform worldFrame = w.bodyPivot(*a) * j.frameA;
  j.frameB = bb ? w.bodyPivot(*bb).inverse() * worldFrame : worldFrame;
  if (!d.autoConfigureConnectedAnchor) j.frameB.setOrigin(toBt(d.connectedAnchor));

  btRigidBody& rbB = bb ? *bb->rb : btTypedConstraint::getFixedBody();
  btTransform fa = btTransform(btQuaternion::getIdentity(), toBt(-a->com)) * j.frameA;
  btTransform fb = bb ? btTransform(btQuaternion::getIdentity(), toBt(-bb->com)) * j.frameB : j.frameB;
  j.c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, rbB, fa, fb, RO_XYZ);
  w.applyJointLimits(j);
  w.world->addConstraint(j.c.get(), !d.enableCollision);
  a->joints.push_back(slot);
  if (bb) bb->joints.push_back(slot);
  return JointId{slot, j.generation};
}

void PhysicsWorld::destroyJoint(JointId id) {
  Impl& w = *impl_;
  if (!w.joint(id) || w.stepping) return;
  w.destroyJointSlot(id.index);
}
bool PhysicsWorld::valid(JointId id) const { return const_cast<Impl&>(*impl_).joint(id) != nullptr; }

void PhysicsWorld::setJointLimits(JointId id, const JointLimits& limits) {
  Impl& w = *impl_;
  JointRec* j = w.joint(id);
  if (!j) return;
  bool ok = finite(limits.linearLimit) && finite(limits.lowAngularXLimit) &&
            finite(limits.highAngularXLimit) && finite(limits.angularYLimit) &&
            finite(limits.angularZLimit) && limits.linearLimit >= 0.0f;
  for (int i = 0; i < 3; ++i) {
    ok = ok && int(limits.linear[i]) >= 0 && int(limits.linear[i]) <= 2;
    ok = ok && int(limits.angular[i]) >= 0 && int(limits.angular[i]) <= 2;
  }
  if (!ok) {
    log::warn("physics: joint on '{}': limits are not valid; ignored", w.bodies[j->body].name);
    return;
  }
  j->limits = limits;
  w.applyJointLimits(*j);
}
JointLimits PhysicsWorld::jointLimits(JointId id) const {
  JointRec* j = const_cast<Impl&>(*impl_).joint(id);
  return j ? j->limits : JointLimits{};
}
BodyId PhysicsWorld::jointBody(JointId id) const {
  JointRec* j = const_cast<Impl&>(*impl_).joint(id);
  return j ? impl_->bodyHandle(j->body) : BodyId{};
}
BodyId PhysicsWorld::jointConnectedBody(JointId id) const {
  JointRec* j = const_cast<Impl&>(*impl_).joint(id);
  return j ? impl_->bodyHandle(j->connected) : BodyId{};
}

// ---- queries

namespace {

bool acceptsCollider(const ColliderRec& c, uint32_t mask, bool triggers) {
  return c.enabled && (mask & (1u << c.layer)) && (triggers || !c.trigger);
}

bool acceptsObject(const PhysicsWorld::Impl& w, const btCollisionObject* o, uint32_t mask, bool triggers) {
  if (o->getUserIndex2() == kColliderObject)
    return acceptsCollider(w.colliders[o->getUserIndex()], mask, triggers);
  return o->getUserIndex2() == kBodyObject;  // children checked one by one
}

}  // namespace

int PhysicsWorld::overlapSphere(glm::vec3 centre, float radius, std::vector<ColliderId>& out,
                                uint32_t layerMask, QueryTriggers triggers) {
  Impl& w = *impl_;
  out.clear();
  if (!finite(centre) || !finite(radius) || radius < 0.0f) {
    log::warn("physics: overlap sphere with centre ({}, {}, {}) radius {} ignored", centre.x, centre.y,
              centre.z, radius);
    return 0;
  }
  w.syncForQueries();
  bool hitTriggers =
      triggers == QueryTriggers::UseGlobal ? w.hitTriggers : triggers == QueryTriggers::Collide;
  w.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
  w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));

  struct Callback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl* w;
    const btCollisionObject* self;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderId>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return acceptsObject(*w, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0.0f) return 0;
      bool selfFirst = w0->getCollisionObject() == self;
      const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      int child = selfFirst ? i1 : i0;
      uint32_t c = w->colliderOf(other, child);
      if (c == kNone || !acceptsCollider(w->colliders[c], mask, triggers)) return 0;
      out->push_back(w->colliderHandle(c));
      return 0;
    }
  } cb;
  cb.w = &w;
  cb.self = &w.queryObject;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  cb.out = &out;
  w.world->contactTest(&w.queryObject, cb);
  std::sort(out.begin(), out.end(),
            [&](ColliderId x, ColliderId y) { return w.colliders[x.index].seq < w.colliders[y.index].seq; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return int(out.size());
}

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, RayHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
  Impl& w = *impl_;
  hit = RayHit{};
  if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
    log::warn("physics: ray cast with non-finite values ignored");
    return false;
  }
  float len = glm::length(direction);
  if (len < 0.00001f || maxDistance <= 0.0f) return false;
  glm::vec3 dir = direction / len;
  float dist = std::min(maxDistance, 1e5f);
  w.syncForQueries();
  bool hitTriggers =
      triggers == QueryTriggers::UseGlobal ? w.hitTriggers : triggers == QueryTriggers::Collide;
  btVector3 from = toBt(origin), to = toBt(origin + dir * dist);

  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const PhysicsWorld::Impl* w = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    uint32_t collider = kNone;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return acceptsObject(*w, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      uint32_t c = w->colliderOf(r.m_collisionObject, child);
      if (c == kNone || !acceptsCollider(w->colliders[c], mask, triggers)) return m_closestHitFraction;
      collider = c;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } cb(from, to);
  cb.w = &w;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  w.world->rayTest(from, to, cb);
  if (!cb.hasHit() || cb.collider == kNone) return false;
  const ColliderRec& c = w.colliders[cb.collider];
  hit.collider = w.colliderHandle(cb.collider);
  hit.body = w.bodyHandle(c.body);
  hit.colliderUser = c.user;
  hit.bodyUser = c.body != kNone ? w.bodies[c.body].user : 0;
  hit.point = toGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * dist;
  return true;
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
    w.world->stepSimulation(w.config.fixedDeltaTime, 0, w.config.fixedDeltaTime);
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
