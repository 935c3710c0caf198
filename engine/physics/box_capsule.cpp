#include "engine/physics/internal/box_capsule.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <memory>

namespace rf::physics_detail {
namespace {

// How far a point lies outside the box's core [-h, h], squared.
btScalar outside2(const btVector3& p, const btVector3& h) {
  btScalar s = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar o = btFabs(p[i]) - h[i];
    if (o > 0) s += o * o;
  }
  return s;
}

// The parameter t in [0, 1] of the segment a + t d nearest the core [-h, h]. The
// squared distance is piecewise quadratic in t, its pieces split where the segment
// crosses a face plane of the core; each piece's minimum is found in closed form.
btScalar nearestOnSegment(const btVector3& a, const btVector3& d, const btVector3& h, btScalar& best2) {
  btScalar ts[8];
  int n = 0;
  ts[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(d[i]) < btScalar(1e-9)) continue;
    for (btScalar side : {-h[i], h[i]}) {
      const btScalar t = (side - a[i]) / d[i];
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  ts[n++] = 1;
  for (int i = 1; i < n; ++i)  // at most eight: insertion sort
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) btSwap(ts[j], ts[j - 1]);
  btScalar bestT = 0;
  best2 = BT_LARGE_FLOAT;
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = ts[k], t1 = ts[k + 1];
    if (t1 <= t0 && n > 2) continue;
    const btScalar mid = btScalar(0.5) * (t0 + t1);
    // On this piece: f(t) = A t^2 + 2 B t + C over the axes the segment is outside on.
    btScalar A = 0, B = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = a[i] + mid * d[i];
      btScalar e;
      if (x > h[i]) e = a[i] - h[i];
      else if (x < -h[i]) e = a[i] + h[i];
      else continue;
      A += d[i] * d[i];
      B += d[i] * e;
    }
    const btScalar t = A > btScalar(1e-12) ? btClamped(-B / A, t0, t1) : mid;
    const btScalar f = outside2(a + d * t, h);
    if (f < best2) {
      best2 = f;
      bestT = t;
    }
  }
  return bestT;
}

// Closest points of the segments p + s u and q + t v, s and t in [0, 1].
void closestOfSegments(const btVector3& p, const btVector3& u, const btVector3& q, const btVector3& v,
                       btScalar& s, btScalar& t) {
  const btVector3 r = p - q;
  const btScalar a = u.dot(u), e = v.dot(v), f = v.dot(r), c = u.dot(r), b = u.dot(v);
  const btScalar denom = a * e - b * b;
  s = denom > btScalar(1e-12) ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0.5);
  t = e > btScalar(1e-12) ? (b * s + f) / e : btScalar(0);
  if (t < 0) {
    t = 0;
    s = a > btScalar(1e-12) ? btClamped(-c / a, btScalar(0), btScalar(1)) : btScalar(0);
  } else if (t > 1) {
    t = 1;
    s = a > btScalar(1e-12) ? btClamped((b - c) / a, btScalar(0), btScalar(1)) : btScalar(0);
  }
}

// The segment reaches into the core: the least push of the segment out of it, over the
// core's face normals and the segment crossed with each edge direction. Fills the
// core-to-core contact in the box's frame: normal n, depth, deepest segment point s and
// the matching point q on the core's surface.
void overlap(const btVector3& a, const btVector3& d, const btVector3& h, btVector3& n, btScalar& depth,
             btVector3& s, btVector3& q) {
  const btVector3 b = a + d;
  depth = BT_LARGE_FLOAT;
  int axis = 0;  // 0..2 a face, 3..5 an edge direction
  for (int k = 0; k < 6; ++k) {
    btVector3 L(0, 0, 0);
    if (k < 3) {
      L[k] = 1;
    } else {
      btVector3 e(0, 0, 0);
      e[k - 3] = 1;
      L = d.cross(e);
      const btScalar len2 = L.length2();
      if (len2 < btScalar(1e-10) * (d.length2() + btScalar(1e-12))) continue;  // parallel to the edge
      L /= btSqrt(len2);
    }
    const btScalar R = h.x() * btFabs(L.x()) + h.y() * btFabs(L.y()) + h.z() * btFabs(L.z());
    const btScalar pa = a.dot(L), pb = b.dot(L);
    const btScalar up = R - btMin(pa, pb);    // push along +L
    const btScalar down = btMax(pa, pb) + R;  // push along -L
    // Faces first on a tie (strictly smaller to switch), so a segment lying on a face
    // is pushed along that face's normal.
    if (up < depth - btScalar(1e-6)) {
      depth = up;
      n = L;
      axis = k;
    }
    if (down < depth - btScalar(1e-6)) {
      depth = down;
      n = -L;
      axis = k;
    }
  }
  if (axis < 3) {
    const btScalar pa = a.dot(n), pb = b.dot(n);
    if (btFabs(pa - pb) < btScalar(1e-6)) s = a + d * btScalar(0.5);
    else s = pa < pb ? a : b;
    q = s + n * depth;
    return;
  }
  // The core's edge along `axis - 3` that lies farthest along n.
  const int i = axis - 3;
  btVector3 from(0, 0, 0), along(0, 0, 0);
  for (int j = 0; j < 3; ++j) from[j] = j == i ? -h[j] : (n[j] >= 0 ? h[j] : -h[j]);
  along[i] = 2 * h[i];
  btScalar ts, te;
  closestOfSegments(a, d, from, along, ts, te);
  s = a + d * ts;
  q = from + along * te;
  depth = (q - s).dot(n);
}

// A contact on a face of the core (n one of its axes): the ends e0, e1 of the stretch
// of the segment that lies over that face; false when n is no face normal.
bool faceStretch(const btVector3& a, const btVector3& d, const btVector3& h, const btVector3& n, int& face,
                 btVector3& e0, btVector3& e1) {
  face = -1;
  for (int i = 0; i < 3; ++i)
    if (btFabs(n[i]) > btScalar(1 - 1e-5)) face = i;
  if (face < 0) return false;
  btScalar t0 = 0, t1 = 1;
  for (int j = 0; j < 3; ++j) {
    if (j == face) continue;
    if (btFabs(d[j]) < btScalar(1e-9)) {
      if (btFabs(a[j]) > h[j]) return false;
      continue;
    }
    btScalar lo = (-h[j] - a[j]) / d[j], hi = (h[j] - a[j]) / d[j];
    if (lo > hi) btSwap(lo, hi);
    t0 = btMax(t0, lo);
    t1 = btMin(t1, hi);
  }
  if (t1 < t0) return false;
  e0 = a + d * t0;
  e1 = a + d * t1;
  return true;
}

// The nearest (or deepest) points of a box and a capsule, in the box's frame: the
// capsule's segment a + t d, the normal n out of the core, the segment's point s and
// the core's point q, and the core-to-core gap along n (negative when they overlap).
struct Nearest {
  btVector3 a, d, n, s, q;
  btScalar gap;
};

bool nearest(const btVector3& h, const btTransform& boxPose, const btCapsuleShape& capsule,
             const btTransform& capsulePose, btScalar margins, btScalar maxDistance, Nearest& out) {
  const btScalar halfHeight = capsule.getHalfHeight();
  // The capsule's segment in the box's frame.
  const btTransform rel = boxPose.inverseTimes(capsulePose);
  btVector3 axis(0, 0, 0);
  axis[capsule.getUpAxis()] = halfHeight;
  const btVector3 centre = rel.getOrigin();
  const btVector3 half = rel.getBasis() * axis;
  // Surely apart: the capsule's bounding sphere clears the core by more than the reach.
  const btScalar sphere = halfHeight + margins + maxDistance;
  if (outside2(centre, h) > sphere * sphere) return false;
  out.a = centre - half;
  out.d = half * 2;
  btScalar d2;
  const btScalar t = nearestOnSegment(out.a, out.d, h, d2);
  if (d2 > btScalar(1e-12)) {
    out.gap = btSqrt(d2);
    if (out.gap - margins > maxDistance) return false;
    out.s = out.a + out.d * t;
    out.q = out.s;
    out.q.setMax(-h);
    out.q.setMin(h);
    out.n = (out.s - out.q) / out.gap;
  } else {
    btScalar depth;
    overlap(out.a, out.d, h, out.n, depth, out.s, out.q);
    out.gap = -depth;
  }
  return true;
}

BoxCapsuleContact inWorld(const btTransform& boxPose, const btVector3& n, const btVector3& s, const btVector3& q,
                          btScalar gap, btScalar boxMargin, btScalar radius) {
  BoxCapsuleContact c;
  c.normal = boxPose.getBasis() * n;
  c.onBox = boxPose * (q + n * boxMargin);
  c.onCapsule = boxPose * (s - n * radius);
  c.distance = gap - boxMargin - radius;
  return c;
}

class BoxCapsuleAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  BoxCapsuleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                      const btCollisionObjectWrapper* w1)
      : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(ci.m_manifold) {}  // a compound may share one

  ~BoxCapsuleAlgorithm() override {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo&, btManifoldResult* out) override {
    // Made at the first call, as Bullet's convex algorithm does: the manifold's place
    // in the dispatcher's list orders the solver.
    if (!manifold_) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      ownManifold_ = true;
    }
    out->setPersistentManifold(manifold_);
    const bool boxFirst = w0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* bw = boxFirst ? w0 : w1;
    const btCollisionObjectWrapper* cw = boxFirst ? w1 : w0;
    const btScalar reach = manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold;
    BoxCapsuleContact c[2];
    const int n = boxCapsuleContacts(*static_cast<const btBoxShape*>(bw->getCollisionShape()),
                                     bw->getWorldTransform(), *static_cast<const btCapsuleShape*>(cw->getCollisionShape()),
                                     cw->getWorldTransform(), reach, c);
    // Bullet's convention: the normal points from the second object to the first, the
    // point lies on the second.
    for (int i = 0; i < n; ++i) {
      if (boxFirst) out->addContactPoint(-c[i].normal, c[i].onCapsule, c[i].distance);
      else out->addContactPoint(c[i].normal, c[i].onBox, c[i].distance);
    }
    if (ownManifold_) out->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // the engine sweeps continuous bodies itself
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
};

// The algorithm takes the pair in either order itself, so neither function swaps.
struct BoxCapsuleCreateFunc : btCollisionAlgorithmCreateFunc {

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxCapsuleAlgorithm));
    return new (mem) BoxCapsuleAlgorithm(ci, w0, w1);
  }
};

}  // namespace

bool boxCapsuleContact(const btBoxShape& box, const btTransform& boxPose, const btCapsuleShape& capsule,
                       const btTransform& capsulePose, btScalar maxDistance, BoxCapsuleContact& out) {
  const btVector3 h = box.getHalfExtentsWithoutMargin();
  Nearest c;
  if (!nearest(h, boxPose, capsule, capsulePose, box.getMargin() + capsule.getRadius(), maxDistance, c)) return false;
  out = inWorld(boxPose, c.n, c.s, c.q, c.gap, box.getMargin(), capsule.getRadius());
  return true;
}

int boxCapsuleContacts(const btBoxShape& box, const btTransform& boxPose, const btCapsuleShape& capsule,
                       const btTransform& capsulePose, btScalar maxDistance, BoxCapsuleContact (&out)[2]) {
  const btVector3 h = box.getHalfExtentsWithoutMargin();
  const btScalar radius = capsule.getRadius(), margin = box.getMargin();
  Nearest c;
  if (!nearest(h, boxPose, capsule, capsulePose, margin + radius, maxDistance, c)) return 0;
  out[0] = inWorld(boxPose, c.n, c.s, c.q, c.gap, margin, radius);
  int face;
  btVector3 e[2];
  if (!faceStretch(c.a, c.d, h, c.n, face, e[0], e[1]) || (e[1] - e[0]).length2() <= radius * radius) return 1;
  auto atEnd = [&](const btVector3& p) {
    const btScalar gap = p.dot(c.n) - h[face];
    return inWorld(boxPose, c.n, p, p - c.n * gap, gap, margin, radius);
  };
  const bool far0 = (e[0] - c.s).length2() > radius * radius, far1 = (e[1] - c.s).length2() > radius * radius;
  bool onFace = true;
  for (int j = 0; j < 3; ++j) onFace = onFace && (j == face || btFabs(c.s[j]) <= h[j] + btScalar(1e-5));
  if (onFace && far0 && far1) {
    // A segment parallel to the face, met at its middle: both ends hold it.
    out[0] = atEnd(e[0]);
    out[1] = atEnd(e[1]);
    if (out[1].distance < out[0].distance) btSwap(out[0], out[1]);
    return out[1].distance <= maxDistance ? 2 : 1;
  }
  if (!far0 && !far1) return 1;
  // Else the first point is near one end of the stretch: the other end holds it.
  out[1] = atEnd((e[0] - c.s).length2() > (e[1] - c.s).length2() ? e[0] : e[1]);
  return out[1].distance <= maxDistance ? 2 : 1;
}

// Conservative advancement: under a translation the distance is convex in the
// fraction, so stepping by the distance over the closing speed along the nearest
// points' normal never passes the first touch; moving apart along it, they never meet.
bool boxCapsuleCast(const btBoxShape& box, const btTransform& boxPose, const btCapsuleShape& capsule,
                    const btTransform& capsulePose, const btVector3& motion, btScalar& fraction,
                    BoxCapsuleContact& at) {
  constexpr btScalar kTouch = btScalar(0.001);
  btTransform pose = capsulePose;
  btScalar t = 0;
  for (int i = 0; i < 16; ++i) {
    pose.setOrigin(capsulePose.getOrigin() + motion * t);
    if (!boxCapsuleContact(box, boxPose, capsule, pose, BT_LARGE_FLOAT, at)) return false;
    if (at.distance <= kTouch) {
      fraction = t;
      return true;
    }
    const btScalar closing = -motion.dot(at.normal);
    if (closing <= 0) return false;
    t += at.distance / closing;
    if (t > 1) return false;
  }
  return false;
}

std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> registerBoxCapsule(
    btCollisionDispatcher& dispatcher, btCollisionConfiguration&) {
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs;
  for (bool boxFirst : {true, false}) {
    funcs.push_back(std::make_unique<BoxCapsuleCreateFunc>());
    dispatcher.registerCollisionCreateFunc(boxFirst ? BOX_SHAPE_PROXYTYPE : CAPSULE_SHAPE_PROXYTYPE,
                                           boxFirst ? CAPSULE_SHAPE_PROXYTYPE : BOX_SHAPE_PROXYTYPE,
                                           funcs.back().get());
  }
  return funcs;
}

}  // namespace rf::physics_detail
