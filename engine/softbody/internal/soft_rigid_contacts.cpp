/*
 * Finds the soft-body particles that reach into a rigid sphere, capsule or box and appends one
 * contact for each to the body's contact list. addExactContacts first asks distanceTo whether the
 * shape is supported, then drops particles outside the shape's grown bounding box. The rest are
 * measured in the shape's local space and turned back to world space. Together with impulseMatrix
 * it then fills in the mass, motion and friction terms. No particle moves here: Bullet's solver
 * later acts on the list.
 */
#include "engine/softbody/internal/soft_rigid_contacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Signed distance of a local point to the shape's surface (margin included, as Bullet's
// distance field has it) and the outward normal there. The normal of a point on the
// core (the centre of a sphere, the axis of a capsule) is any unit vector.
struct Distance {
  btScalar d;
  btVector3 n;
};

Distance toSphere(const btSphereShape& s, const btVector3& p) {
  const btScalar len = p.length();
  return {len - s.getRadius(), len > SIMD_EPSILON ? p / len : btVector3(0, 1, 0)};
}

Distance toCapsule(const btCapsuleShape& c, const btVector3& p) {
  const int up = c.getUpAxis();
  btVector3 onAxis(0, 0, 0);
  // The nearest point of the core segment. With half height 1 and radius 0.5, a point 1.3 up and
  // 0.3 out clamps to 1, so it lies 0.42 from the core and d is about -0.08.
  onAxis[up] = std::clamp(p[up], -c.getHalfHeight(), c.getHalfHeight());
  const btVector3 off = p - onAxis;
  const btScalar len = off.length();
  btVector3 n(0, 0, 0);
  // A fallback across the capsule, never along it: up axis 1 (y) gives z.
  n[(up + 1) % 3] = 1;
  return {len - c.getRadius(), len > SIMD_EPSILON ? off / len : n};
}

// A box with rounded edges: its core of half extents less the margin, grown by it.
Distance toBox(const btBoxShape& b, const btVector3& p) {
  const btVector3 e = b.getHalfExtentsWithoutMargin();
  const btVector3 q(std::abs(p.x()) - e.x(), std::abs(p.y()) - e.y(), std::abs(p.z()) - e.z());
  const btVector3 sign(p.x() < 0 ? -1 : 1, p.y() < 0 ? -1 : 1, p.z() < 0 ? -1 : 1);
  const btScalar m = b.getMargin();
  // Outside the core the distance runs to its nearest face, edge or corner, which is what rounds
  // the box. With half extent 1 and margin 0.04 the core ends at 0.96, so a point at x = 1.1 on
  // the axis has q.x = 0.14 and d = 0.10.
  if (q.x() > 0 || q.y() > 0 || q.z() > 0) {
    const btVector3 out(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)), std::max(q.z(), btScalar(0)));
    const btScalar len = out.length();
    return {len - m, out * sign / len};
  }
  // Inside the core no q is positive, and the largest belongs to the nearest face: q = (-0.5,
  // -0.1, -0.3) picks y and gives d = -0.1 - m.
  const int axis = q.maxAxis();
  btVector3 n(0, 0, 0);
  n[axis] = sign[axis];
  return {q[axis] - m, n};
}

bool distanceTo(const btCollisionShape& shape, const btVector3& p, Distance& out) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: out = toSphere(static_cast<const btSphereShape&>(shape), p); return true;
    case CAPSULE_SHAPE_PROXYTYPE: out = toCapsule(static_cast<const btCapsuleShape&>(shape), p); return true;
    case BOX_SHAPE_PROXYTYPE: out = toBox(static_cast<const btBoxShape&>(shape), p); return true;
    default: return false;
  }
}

btMatrix3x3 skew(const btVector3& v) { return btMatrix3x3(0, -v.z(), v.y(), v.z(), 0, -v.x(), -v.y(), v.x(), 0); }

// Bullet's impulse matrix of a particle against a point of a rigid body.
btMatrix3x3 impulseMatrix(btScalar dt, btScalar ima, btScalar imb, const btMatrix3x3& iwi, const btVector3& r) {
  const btMatrix3x3 cr = skew(r);
  // The product of the two skew matrices is the negated angular term, hence the subtraction below.
  // Without a rigid body only the particle's term is left: ima = 2 and dt = 0.01 give 50 on the
  // diagonal.
  btMatrix3x3 k = cr * iwi * cr;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[i][j] = (i == j ? ima + imb : btScalar(0)) - k[i][j];
  const btMatrix3x3 inv = k.inverse();
  return btMatrix3x3(1 / dt, 0, 0, 0, 1 / dt, 0, 0, 0, 1 / dt) * inv;
}

}  // namespace

bool addExactContacts(btSoftBody& sb, const btCollisionObjectWrapper& other) {
  const btCollisionShape& shape = *other.getCollisionShape();
  Distance probe;
  // Only the shape type matters here and the distance is thrown away. Failing before the loop
  // keeps the contact list untouched, and lets the loop ignore distanceTo's result.
  if (!distanceTo(shape, btVector3(0, 0, 0), probe)) return false;

  const btCollisionObject* object = other.getCollisionObject();
  const btRigidBody* rigid = btRigidBody::upcast(object);
  btRigidBody* pushed = const_cast<btRigidBody*>(rigid);
  const btTransform& shapeToWorld = other.getWorldTransform();
  const btScalar margin = sb.getCollisionShape()->getMargin();
  btVector3 lo, hi;
  shape.getAabb(shapeToWorld, lo, hi);
  lo -= btVector3(margin, margin, margin);
  hi += btVector3(margin, margin, margin);

  const btScalar dt = sb.m_sst.sdt;
  // An object that is no rigid body counts as immovable: zero inverse mass and inertia, and no
  // velocity below.
  const btScalar imb = rigid ? rigid->getInvMass() : btScalar(0);
  const btMatrix3x3 zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
  const btMatrix3x3& iwi = rigid ? rigid->getInvInertiaTensorWorld() : zero;
  const btTransform& bodyToWorld = rigid ? rigid->getWorldTransform() : object->getWorldTransform();
  const btScalar friction = sb.m_cfg.kDF * object->getFriction();
  const btScalar hardness = object->isStaticOrKinematicObject() ? sb.m_cfg.kKHR : sb.m_cfg.kCHR;

  for (int i = 0, count = sb.m_nodes.size(); i < count; ++i) {
    btSoftBody::Node& n = sb.m_nodes[i];
    const btVector3& x = n.m_x;
    if (x.x() < lo.x() || x.y() < lo.y() || x.z() < lo.z() || x.x() > hi.x() || x.y() > hi.y() || x.z() > hi.z())
      continue;
    if (n.m_battach) continue;
    const btScalar ima = n.m_im;
    // With neither side movable, impulseMatrix would have no inverse to take.
    if (ima + imb <= 0) continue;
    Distance d;
    distanceTo(shape, shapeToWorld.invXform(x), d);
    const btScalar dst = d.d - margin;
    if (dst >= 0) continue;
    btSoftBody::RContact c;
    c.m_cti.m_colObj = object;
    c.m_cti.m_normal = shapeToWorld.getBasis() * d.n;
    // The plane sits one soft margin off the surface, so normal.dot(x) + offset equals dst. Over a
    // floor at y = 0 with margin 0.05, a particle at y = 0.03 has dst = -0.02 and offset -0.05.
    c.m_cti.m_offset = -c.m_cti.m_normal.dot(x - c.m_cti.m_normal * dst);
    // The arm starts at the body's origin, not the shape's, as the two transforms can differ.
    const btVector3 ra = x - bodyToWorld.getOrigin();
    const btVector3 va = rigid ? rigid->getVelocityInLocalPoint(ra) * dt : btVector3(0, 0, 0);
    const btVector3 vr = (x - n.m_q) - va;
    const btScalar dn = vr.dot(c.m_cti.m_normal);
    const btVector3 fv = vr - c.m_cti.m_normal * dn;
    c.m_node = &n;
    c.t1 = c.t2 = btVector3(0, 0, 0);  // the deformable solver's, unused here
    c.m_c0 = impulseMatrix(dt, ima, imb, iwi, ra);
    c.m_c1 = ra;
    c.m_c2 = ima * dt;
    // Sliding inside the friction cone gives 0, so the solver cancels all of it; beyond the cone,
    // 1 - friction of it is left. With friction 0.5 and dn = -0.04 the limit is 0.02: a slide of
    // 0.01 sticks, one of 0.03 keeps half.
    c.m_c3 = fv.length2() < dn * friction * dn * friction ? 0 : 1 - friction;
    c.m_c4 = hardness;
    sb.m_rcontacts.push_back(c);
    if (pushed) pushed->activate();
  }
  return true;
}

}  // namespace rf
