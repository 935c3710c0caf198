// Position projection: after each substep, what the velocity solver left of locked
// joint gaps and of overlaps with static colliders is closed by moving the bodies
// (a few Gauss-Seidel passes over the position errors, each correction shared by the
// two bodies by their inverse mass and inertia along it). Velocities are left alone,
// so no energy is added, and the manifolds are only read: the contact impulses the
// game reads after the step stay as the solver found them.
//
// A later pass measures again only the joints and overlaps whose bodies it has moved
// since it last measured them: the others would measure the same and move nothing.
//
// Why: a limb pulled by the drag spring at full stretch, or thrown into the floor,
// asks the iterative solver for more than its iterations give; the joints then stand
// open and limbs sink for several steps.
#include "engine/physics/physics_world.h"

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/dispatcher.h"
#include "engine/physics/internal/world_helpers.h"

namespace rf {

using namespace physics_detail;

namespace {

// Errors below these are left to the solver (no jitter from chasing rounding).
constexpr btScalar kJointSlop = 0.001f;
constexpr btScalar kContactSlop = 0.005f;

bool movable(const btRigidBody* rb) { return rb && !rb->isStaticOrKinematicObject() && rb->getInvMass() > 0; }

// Generalised inverse mass of a point r (from the centre of mass) along n.
btScalar inverseMassAlong(const btRigidBody& rb, const btVector3& r, const btVector3& n) {
  const btVector3 rn = r.cross(n);
  return rb.getInvMass() + rn.dot(rb.getInvInertiaTensorWorld() * rn);
}

// Moves the body by the positional impulse p applied at r (from the centre of mass).
void shift(btRigidBody& rb, const btVector3& r, const btVector3& p) {
  btTransform t = rb.getWorldTransform();
  t.setOrigin(t.getOrigin() + p * rb.getInvMass());
  const btVector3 turn = rb.getInvInertiaTensorWorld() * r.cross(p);
  if (turn.length2() > 0) {
    btQuaternion q = t.getRotation();
    q += (btQuaternion(turn.x(), turn.y(), turn.z(), 0) * q) * btScalar(0.5);
    q.normalize();
    t.setRotation(q);
  }
  rb.setWorldTransform(t);
  rb.updateInertiaTensor();
}

bool locked(const JointRec& j) {
  for (JointMotion m : j.limits.linear)
    if (m != JointMotion::Locked) return false;
  return true;
}

}  // namespace

void PhysicsWorld::Impl::shiftBody(btRigidBody& rb, const btVector3& r, const btVector3& p) {
  shift(rb, r, p);
  ++shiftSerial;
  if (rb.getUserIndex2() == kBodyObject) bodies[size_t(rb.getUserIndex())].shifted = shiftSerial;
}

// One pass over the locked joints; true when some joint was moved.
bool PhysicsWorld::Impl::projectJoints(bool firstPass) {
  bool moved = false;
  for (JointRec& j : joints) {
    if (!j.alive || !j.c || !j.c->isEnabled() || !locked(j)) continue;
    btRigidBody* a = bodies[j.body].rb;
    btRigidBody* b = j.connected != kNone ? bodies[j.connected].rb : nullptr;
    const bool ma = movable(a), mb = movable(b);
    if ((!ma && !mb) || (!a->isActive() && !(b && b->isActive()))) continue;
    if (!firstPass && bodies[j.body].shifted <= j.projected &&
        (j.connected == kNone || bodies[j.connected].shifted <= j.projected))
      continue;
    j.projected = shiftSerial;
    const btVector3 pa = bodyPivot(bodies[j.body]) * j.frameA.getOrigin();
    const btVector3 pb = b ? bodyPivot(bodies[j.connected]) * j.frameB.getOrigin() : j.frameB.getOrigin();
    const btVector3 e = pb - pa;
    const btScalar len = e.length();
    if (len <= kJointSlop) continue;
    const btVector3 n = e / len;
    const btVector3 ra = pa - a->getCenterOfMassPosition();
    const btVector3 rb = b ? pb - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const btScalar w = (ma ? inverseMassAlong(*a, ra, n) : 0) + (mb ? inverseMassAlong(*b, rb, n) : 0);
    if (w <= 0) continue;
    const btVector3 p = n * ((len - kJointSlop) / w);
    if (ma) shiftBody(*a, ra, p);
    if (mb) shiftBody(*b, rb, -p);
    moved = true;
  }
  return moved;
}

// One pass over the overlaps with static colliders; true when some body was moved.
bool PhysicsWorld::Impl::projectContacts(bool firstPass) {
  bool moved = false;
  const int nm = dispatcher->getNumManifolds();
  if (firstPass) manifoldProjected.assign(size_t(nm), 0);
  for (int i = 0; i < nm; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
    // A body against a static collider only: bodies among themselves are the solver's.
    btRigidBody* body;
    btScalar sign;
    if (o1->isStaticObject() && movable(btRigidBody::upcast(const_cast<btCollisionObject*>(o0)))) {
      body = btRigidBody::upcast(const_cast<btCollisionObject*>(o0)), sign = 1;
    } else if (o0->isStaticObject() && movable(btRigidBody::upcast(const_cast<btCollisionObject*>(o1)))) {
      body = btRigidBody::upcast(const_cast<btCollisionObject*>(o1)), sign = -1;
    } else {
      continue;
    }
    if (!body->isActive()) continue;
    const bool ours = body->getUserIndex2() == kBodyObject;
    if (!firstPass && ours && bodies[size_t(body->getUserIndex())].shifted <= manifoldProjected[size_t(i)])
      continue;
    manifoldProjected[size_t(i)] = shiftSerial;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // The separation now, from the points' places on the two objects.
      const btVector3 wa = o0->getWorldTransform() * pt.m_localPointA;
      const btVector3 wb = o1->getWorldTransform() * pt.m_localPointB;
      const btScalar d = (wa - wb).dot(pt.m_normalWorldOnB);
      if (d >= -kContactSlop) continue;
      const btVector3 n = pt.m_normalWorldOnB * sign;  // out of the static collider
      const btVector3 r = (sign > 0 ? wa : wb) - body->getCenterOfMassPosition();
      const btScalar w = inverseMassAlong(*body, r, n);
      if (w <= 0) continue;
      shiftBody(*body, r, n * ((-d - kContactSlop) / w));
      moved = true;
    }
  }
  return moved;
}

// Joints and overlaps in turn, so a limb pushed out of the floor takes its neighbours
// along; stops early once a pass finds nothing to move.
void PhysicsWorld::Impl::projectPositions() {
  for (int pass = 0; pass < config.projectionIterations; ++pass) {
    const bool joints = projectJoints(pass == 0);
    const bool contacts = projectContacts(pass == 0);
    if (!joints && !contacts) break;
  }
}

}  // namespace rf
