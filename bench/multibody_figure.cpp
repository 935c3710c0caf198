/*
 * Copies the puppets of the running game into a separate Bullet multibody world, where a figure is
 * one articulated body with joint coordinates rather than rigid bodies tied by constraints. The
 * constructor takes over the solver settings, the static colliders and then the figures. After
 * that step() advances the copy by one fixed step, with beforeSubstep() setting the forces for
 * every substep and measure() recording joint gaps and contact depth afterwards. Links count from
 * 0 and the base is -1, so per-body arrays are indexed by link + 1 and the pivot arrays by link.
 * Collision shapes stay shared with the game, which must outlive this object.
 */
#include "bench/multibody_figure.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointLimitConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointMotor.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointMotor.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointLimit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"

namespace bench {

using namespace rf::physics_detail;

// The game's rigid bodies and joints, by Bullet object.
struct BodyLookup {
  rf::PhysicsWorld::Impl* game = nullptr;
  std::unordered_map<const btRigidBody*, btGeneric6DofSpring2Constraint*> jointOf;  // by child body
};

namespace {

// A limit impulse large enough never to give way (the game's joints do not either).
constexpr btScalar kLimitImpulse = 1e4;

// Inertia about a frame turned by r from the body's principal frame (the shapes'
// frames differ from the joints' only by axis swaps and flips, so this stays diagonal).
btVector3 inertiaOf(const btRigidBody& rb) {
  // Bullet keeps inverse inertia, where 0 means the body cannot be turned about that axis. Such an
  // axis gives 0 here instead of a division by zero; an inverse of 4 gives 0.25.
  const btVector3 inv = rb.getInvInertiaDiagLocal();
  return btVector3(inv.x() ? 1 / inv.x() : 0, inv.y() ? 1 / inv.y() : 0, inv.z() ? 1 / inv.z() : 0);
}

// The body axis (0, 1, 2) closest to a direction given in the body frame.
int axisOf(const btVector3& d) {
  // The sign is ignored and a tie goes to the lower axis: (-0.9, 0.1, 0.3) gives 0.
  const btVector3 a = d.absolute();
  return a.x() >= a.y() && a.x() >= a.z() ? 0 : (a.y() >= a.z() ? 1 : 2);
}

}  // namespace

// The copy is taken once, here: later changes to the game's bodies, joints or settings do not
// reach it. Options left at 0 keep the game's own error reduction, iteration and substep values.
MultiBodyFigures::MultiBodyFigures(rf::Engine& engine, const Options& options) : options_(options) {
  rf::PhysicsWorld::Impl& game = engine.system<rf::PhysicsSystem>().world().impl();
  world_ = std::make_unique<btMultiBodyDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
  world_->setGravity(game.world->getGravity());
  world_->getSolverInfo() = game.world->getSolverInfo();
  // Bullet's multibody solver leaves a link's split impulse unsolved, so an overlap
  // would never be pushed out: the contacts push by their velocity bias instead.
  world_->getSolverInfo().m_splitImpulse = options_.splitImpulse;
  if (options_.erp > 0) world_->getSolverInfo().m_erp = world_->getSolverInfo().m_erp2 = options_.erp;
  if (options_.iterations > 0) world_->getSolverInfo().m_numIterations = options_.iterations;
  dt_ = game.config.fixedDeltaTime;
  substeps_ = std::max(1, game.config.substeps);
  if (options_.substeps > 0) substeps_ = options_.substeps;
  // The last argument makes this a pre-tick callback, run before each substep is solved, so forces
  // set there act in that same substep. It also stores `this` as the world's user info, which
  // beforeSubstep() casts back, so the object must stay at the same address.
  world_->setInternalTickCallback(&MultiBodyFigures::beforeSubstep, this, true);

  BodyLookup lookup;
  lookup.game = &game;
  // Body A of a joint is the child and body B its parent. Disabled joints are left out, so a body
  // held only by one of those counts as having no joint in addFigure().
  for (int i = 0; i < game.world->getNumConstraints(); ++i)
    if (auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(game.world->getConstraint(i)))
      if (c->isEnabled()) lookup.jointOf[&c->getRigidBodyA()] = c;

  const btCollisionObjectArray& all = game.world->getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    // Only static geometry that pushes back is copied: an object without a broadphase proxy is not
    // taking part in collisions, and one without contact response is a mere trigger.
    if (!proxy || !(proxy->m_collisionFilterGroup & kGroupStatic)) continue;
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue;
    auto copy = std::make_unique<btCollisionObject>();
    copy->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
    copy->setWorldTransform(o->getWorldTransform());
    copy->setCollisionFlags(o->getCollisionFlags());
    copy->setFriction(o->getFriction());
    copy->setRestitution(o->getRestitution());
    copy->setRollingFriction(o->getRollingFriction());
    copy->setContactProcessingThreshold(o->getContactProcessingThreshold());
    // Statics meet only the dynamic group, which the figures' link colliders are in, so no time
    // goes into pairs of statics.
    world_->addCollisionObject(copy.get(), kGroupStatic, kGroupDynamic);
    statics_.push_back(std::move(copy));
  }
  for (rf::Puppet* p : rf::findObjectsOfType<rf::Puppet>()) addFigure(*p, lookup);
}

// Builds one articulated body in the order Bullet needs: links first, then finalizeMultiDof(),
// colliders, and last the limits and motors. The figure joins figures_ only at the very end, so
// one with a missing body or joint, or with a parent listed too late, is not stepped through the
// pull or measured.
void MultiBodyFigures::addFigure(rf::Puppet& puppet, const BodyLookup& lookup) {
  const int n = puppet.muscleCount();
  if (n < 1) return;
  std::vector<const btRigidBody*> rbs;
  Figure f;
  for (int i = 0; i < n; ++i) {
    const BodyRec* rec = lookup.game->body(puppet.muscle(i).body->handle());
    if (!rec) return;
    rbs.push_back(rec->rb);
    f.names.push_back(puppet.muscle(i).body->name());
  }
  auto indexOf = [&](const btRigidBody* rb) {
    for (int i = 0; i < n; ++i)
      if (rbs[size_t(i)] == rb) return i;
    return -1;
  };
  // Muscle 0 (the pelvis) is the base; the others are links in muscle order, which
  // lists every parent before its children.
  const btRigidBody& base = *rbs[0];
  // Muscle i becomes link i - 1, hence n - 1 links. The first flag is false because the base must
  // move freely rather than be fixed to the world. bodies_ owns the body from the next line on.
  auto* mb = new btMultiBody(n - 1, 1 / base.getInvMass(), inertiaOf(base), false, true);
  bodies_.emplace_back(mb);
  mb->setBaseWorldTransform(base.getCenterOfMassTransform());
  mb->setHasSelfCollision(false);
  mb->setLinearDamping(base.getLinearDamping());
  mb->setAngularDamping(base.getAngularDamping());
  if (options_.maxJointSpeed > 0) mb->setMaxCoordinateVelocity(options_.maxJointSpeed);
  f.pivotInParent.resize(size_t(n - 1));
  f.pivotInLink.resize(size_t(n - 1));
  struct Limit {
    int link;
    bool spherical;
    btScalar range[3];
    btScalar lo, hi;
  };
  std::vector<Limit> limits;
  for (int i = 1; i < n; ++i) {
    const btRigidBody& rb = *rbs[size_t(i)];
    const auto it = lookup.jointOf.find(&rb);
    if (it == lookup.jointOf.end()) {
      std::fprintf(stderr, "articulation: %s has no joint\n", f.names[size_t(i)].c_str());
      return;
    }
    btGeneric6DofSpring2Constraint& c = *it->second;
    const int parent = indexOf(&c.getRigidBodyB());
    // A parent has to come earlier in the list because Bullet walks the links in index order, from
    // parents to children. Below, parent - 1 turns a muscle index into a link index, so muscle 0
    // becomes -1, the base.
    if (parent < 0 || parent >= i) {
      std::fprintf(stderr, "articulation: %s's parent is not listed before it\n", f.names[size_t(i)].c_str());
      return;
    }
    const btRigidBody& pb = *rbs[size_t(parent)];
    const btTransform tc = rb.getCenterOfMassTransform(), tp = pb.getCenterOfMassTransform();
    // The link's frame is the body's centre-of-mass frame; its zero pose is the pose
    // at the copy. rotParentToThis turns parent-frame vectors into this frame.
    const btQuaternion rotParentToThis = tc.getRotation().inverse() * tp.getRotation();
    // The joint's pivot is given in the child's frame. It goes through world space into the
    // parent's frame, while the vector from pivot to centre of mass stays in the child's: a pivot
    // at (0, 0.2, 0) gives (0, -0.2, 0). Both pivots are kept so that measure() can compare them
    // later.
    const btVector3 pivotWorld = tc * c.getFrameOffsetA().getOrigin();
    const btVector3 parentComToPivot = tp.inverse() * pivotWorld;
    const btVector3 pivotToCom = -c.getFrameOffsetA().getOrigin();
    f.pivotInParent[size_t(i - 1)] = parentComToPivot;
    f.pivotInLink[size_t(i - 1)] = c.getFrameOffsetA().getOrigin();
    int freeAxes = 0, freeAxis = 0;
    btScalar lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      const btRotationalLimitMotor2* m = const_cast<btGeneric6DofSpring2Constraint&>(c).getRotationalLimitMotor(k);
      lo[k] = m->m_loLimit, hi[k] = m->m_hiLimit;
      // Equal limits mean a locked axis. Bullet treats lo > hi as unlimited, and that counts as
      // free here too. freeAxis holds the last free axis found, so it is meaningful only when
      // there is exactly one.
      if (lo[k] != hi[k]) ++freeAxes, freeAxis = k;
    }
    const btMatrix3x3 frame = c.getFrameOffsetA().getBasis();  // joint axes in the body frame
    const btScalar mass = 1 / rb.getInvMass();
    const int link = i - 1;
    if (freeAxes == 0) {
      mb->setupFixed(link, mass, inertiaOf(rb), parent - 1, rotParentToThis, parentComToPivot, pivotToCom, true);
    } else if (freeAxes == 1) {
      // The game measures the parent's frame against the child's; the link turns the
      // child against the parent, so the range flips.
      const btVector3 axis = frame.getColumn(freeAxis);
      mb->setupRevolute(link, mass, inertiaOf(rb), parent - 1, rotParentToThis, axis, parentComToPivot, pivotToCom,
                        true);
      // With a game range of -0.2 to 1.5 the link gets -1.5 to 0.2: negating swaps the ends as
      // well as the signs, which keeps lo below hi.
      limits.push_back({link, false, {0, 0, 0}, -hi[freeAxis], -lo[freeAxis]});
    } else {
      mb->setupSpherical(link, mass, inertiaOf(rb), parent - 1, rotParentToThis, parentComToPivot, pivotToCom, true);
      Limit l{link, true, {SIMD_PI, SIMD_PI, SIMD_PI}, 0, 0};
      for (int k = 0; k < 3; ++k) {
        // The spherical limit takes one symmetric range per axis, so the larger side counts: -0.3
        // to 0.8 becomes 0.8 both ways. An unlimited axis gets pi, and a locked one 0.01 instead
        // of zero. Each range is filed under the body axis nearest the joint axis, since the two
        // frames may order their axes differently.
        const btScalar r = lo[k] > hi[k] ? SIMD_PI : std::max(std::fabs(lo[k]), std::fabs(hi[k]));
        l.range[axisOf(frame.getColumn(k))] = std::max(r, btScalar(0.01));
      }
      limits.push_back(l);
    }
  }
  // Must follow the setup of all links, because it sizes the body's buffers from the total degrees
  // of freedom. The constraints made further down size their Jacobians from that total.
  mb->finalizeMultiDof();
  world_->addMultiBody(mb);
  // Link -1 is the base, which Bullet stores apart from the links. The collision mask lets figures
  // touch statics and one another; links of the same figure do not collide, as self collision is
  // off. linkTransform() reads poses from these colliders, so every link needs one.
  auto collider = [&](int link, const btRigidBody& rb) {
    auto col = std::make_unique<btMultiBodyLinkCollider>(mb, link);
    col->setCollisionShape(const_cast<btCollisionShape*>(rb.getCollisionShape()));
    col->setWorldTransform(rb.getCenterOfMassTransform());
    col->setFriction(rb.getFriction());
    col->setRestitution(rb.getRestitution());
    col->setRollingFriction(rb.getRollingFriction());
    col->setContactProcessingThreshold(rb.getContactProcessingThreshold());
    world_->addCollisionObject(col.get(), kGroupDynamic, kGroupStatic | kGroupDynamic);
    if (link < 0)
      mb->setBaseCollider(col.get());
    else
      mb->getLink(link).m_collider = col.get();
    colliders_.push_back(std::move(col));
  };
  for (int i = 0; i < n; ++i) collider(i - 1, *rbs[size_t(i)]);
  for (const Limit& l : limits) {
    std::unique_ptr<btMultiBodyConstraint> c;
    if (l.spherical)
      c = std::make_unique<btMultiBodySphericalJointLimit>(mb, l.link, l.range[0], l.range[1], l.range[2],
                                                           kLimitImpulse);
    else
      c = std::make_unique<btMultiBodyJointLimitConstraint>(mb, l.link, l.lo, l.hi);
    c->setMaxAppliedImpulse(kLimitImpulse);
    c->finalizeMultiDof();
    world_->addMultiBodyConstraint(c.get());
    limits_.push_back(std::move(c));
  }
  // Joint friction: a motor holding each joint's rate at 0 with at most frictionTorque.
  const btScalar friction = options_.jointFriction;
  if (friction > 0)
    for (const Limit& l : limits) {
      // The motor is limited by impulse, so the torque is multiplied by the length of a substep: a
      // torque of 2 with a 0.02 s step in 4 substeps gives 0.01. Fixed links have no entry in
      // limits and so get no motor.
      const btScalar impulse = friction * dt_ / btScalar(substeps_);
      std::unique_ptr<btMultiBodyConstraint> c;
      if (l.spherical) {
        auto m = std::make_unique<btMultiBodySphericalJointMotor>(mb, l.link, impulse);
        m->setVelocityTarget(btVector3(0, 0, 0), 1);
        c = std::move(m);
      } else {
        auto m = std::make_unique<btMultiBodyJointMotor>(mb, l.link, 0, 0, impulse);
        m->setVelocityTarget(0, 1);
        c = std::move(m);
      }
      c->finalizeMultiDof();
      world_->addMultiBodyConstraint(c.get());
      limits_.push_back(std::move(c));
    }
  // Only the base's motion is carried over. The joint rates are not copied from the game's bodies.
  mb->setBaseVel(base.getLinearVelocity());
  mb->setBaseOmega(base.getAngularVelocity());
  f.body = mb;
  f.omega.resize(size_t(n));
  f.vel.resize(size_t(n));
  figures_.push_back(std::move(f));
}

MultiBodyFigures::~MultiBodyFigures() {
  // Everything is taken out of the world while it still exists, because the world holds plain
  // pointers to it. Constraints go first, since they refer to the bodies.
  for (auto& c : limits_) world_->removeMultiBodyConstraint(c.get());
  for (auto& b : bodies_) world_->removeMultiBody(b.get());
  for (auto& c : colliders_) world_->removeCollisionObject(c.get());
  for (auto& o : statics_) world_->removeCollisionObject(o.get());
}

int MultiBodyFigures::linkCount(int figure) const { return figures_[size_t(figure)].body->getNumLinks(); }

// Returns -1 when the name is the base's and -2 when no body has it, so a caller must not treat
// every negative result as a failure.
int MultiBodyFigures::linkOf(int figure, const std::string& name) const {
  const Figure& f = figures_[size_t(figure)];
  for (size_t i = 0; i < f.names.size(); ++i)
    if (f.names[i] == name) return int(i) - 1;
  return -2;
}

int MultiBodyFigures::parentOf(int figure, int link) const {
  return link < 0 ? -1 : figures_[size_t(figure)].body->getParent(link);
}

btTransform MultiBodyFigures::linkTransform(int figure, int link) const {
  const btMultiBody& mb = *figures_[size_t(figure)].body;
  return link < 0 ? mb.getBaseCollider()->getWorldTransform() : mb.getLink(link).m_collider->getWorldTransform();
}

btVector3 MultiBodyFigures::linkVelocity(int figure, int link) const {
  const Figure& f = figures_[size_t(figure)];
  if (link < 0) return f.body->getBaseVel();
  // Bullet gives these velocities in each link's own frame, so the result is rotated into world
  // space; the base velocity above is in world space already. The call overwrites the figure's
  // omega and vel buffers, with the base at index 0.
  f.body->compTreeLinkVelocities(f.omega.data(), f.vel.data());
  return linkTransform(figure, link).getBasis() * f.vel[size_t(link + 1)];
}

void MultiBodyFigures::beforeSubstep(btDynamicsWorld* world, btScalar) {
  auto& self = *static_cast<MultiBodyFigures*>(world->getWorldUserInfo());
  // Bullet adds a multibody's gravity once before the substeps and clears the forces
  // only after them: every substep starts from gravity alone here, so the pull of one
  // substep does not carry into the next.
  const btVector3 g = world->getGravity();
  for (Figure& f : self.figures_) {
    btMultiBody& mb = *f.body;
    if (self.options_.spinCap > 0) {
      // The game's cap on a body's spin, as a cap on the joint rate of each link
      // that spins faster.
      mb.compTreeLinkVelocities(f.omega.data(), f.vel.data());
      for (int l = 0; l < mb.getNumLinks(); ++l) {
        // The spin is the link's whole angular velocity, including what its parents pass on, but
        // only its own joint rate is scaled: with a cap of 10 and a spin of 20 the rate is halved.
        // The spins are worked out once before the loop, and the base's is left alone.
        const btScalar w = f.omega[size_t(l + 1)].length();
        if (w <= self.options_.spinCap) continue;
        btScalar* qd = mb.getJointVelMultiDof(l);
        for (int k = 0; k < mb.getLink(l).m_dofCount; ++k) qd[k] *= self.options_.spinCap / w;
      }
    }
    mb.clearForcesAndTorques();
    mb.addBaseForce(g * mb.getBaseMass());
    for (int l = 0; l < mb.getNumLinks(); ++l) mb.addLinkForce(l, g * mb.getLinkMass(l));
  }
  // The pull comes after the clearing above, which would otherwise wipe it out, and so adds to
  // gravity.
  if (self.pull.on) self.applyPull();
}

// A damped spring. The stretch is measured from the anchor on the probe link to the goal, but the
// force acts at the target link's centre of mass. With a stretch of 0.5, stiffness 100, damping 10
// and a speed of 2 toward the goal, the force is 50 - 20 = 30 before scaling. The figure index is
// checked here; probe and target must be valid links, or -1 for the base.
void MultiBodyFigures::applyPull() {
  const Pull& s = pull;
  if (s.figure < 0 || s.figure >= figureCount()) return;
  const btVector3 d = s.goal - linkTransform(s.figure, s.probe) * s.anchor;
  const btScalar length = d.length();
  const btVector3 u = length > btScalar(1e-5) ? d / length : btVector3(0, 0, 0);
  const btVector3 damping = linkVelocity(s.figure, s.dampTarget ? s.target : s.probe) * s.damping;
  const btVector3 force = (u * length * s.stiffness - damping) * s.scale;
  btMultiBody& mb = *figures_[size_t(s.figure)].body;
  if (s.target < 0)
    mb.addBaseForce(force);
  else
    mb.addLinkForce(s.target, force);
}

double MultiBodyFigures::step() {
  const auto t0 = std::chrono::steady_clock::now();
  // The substep is made a hair short so that rounding cannot lose one: 0.02 / 0.00499995 is
  // 4.00004, which Bullet truncates to 4, while an exact quotient might come out just under 4 and
  // run only 3. The second argument caps the count. Only this call is timed; measure() runs after
  // the clock is read.
  world_->stepSimulation(dt_, substeps_, dt_ / btScalar(substeps_) * btScalar(1 - 1e-5));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  measure();
  return s;
}

void MultiBodyFigures::measure() {
  for (size_t fi = 0; fi < figures_.size(); ++fi) {
    const Figure& f = figures_[fi];
    for (int l = 0; l < f.body->getNumLinks(); ++l) {
      // The same pivot is computed from the parent's side and from the link's, so their distance
      // is how far the joint has come apart. widestGap_ and deepest_ are the worst over all steps
      // so far, while lastDeepest_ starts again at 0 on every call.
      const btVector3 a = linkTransform(int(fi), f.body->getParent(l)) * f.pivotInParent[size_t(l)];
      const btVector3 b = linkTransform(int(fi), l) * f.pivotInLink[size_t(l)];
      widestGap_ = std::max(widestGap_, float((a - b).length()));
    }
  }
  lastDeepest_ = 0;
  for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
    const btPersistentManifold* pm = dispatcher_.getManifoldByIndexInternal(m);
    const auto* a = btMultiBodyLinkCollider::upcast(pm->getBody0());
    const auto* b = btMultiBodyLinkCollider::upcast(pm->getBody1());
    if ((a != nullptr) == (b != nullptr)) continue;  // a figure against static geometry only
    for (int p = 0; p < pm->getNumContacts(); ++p) {
      // Bullet's contact distance is negative when shapes overlap, so -0.003 is a depth of 0.003.
      // Contacts that are still apart give a negative depth and leave both maxima unchanged.
      const float depth = -float(pm->getContactPoint(p).getDistance());
      lastDeepest_ = std::max(lastDeepest_, depth);
      if (depth <= deepest_) continue;
      deepest_ = depth;
      const btMultiBodyLinkCollider* link = a ? a : b;
      for (const Figure& f : figures_)
        if (f.body == link->m_multiBody) deepestAt_ = f.names[size_t(link->m_link + 1)];
    }
  }
}

}  // namespace bench
