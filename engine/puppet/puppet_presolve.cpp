// The puppet's joint pre-solve (puppet.h). It reads the physics server's pending
// velocity changes, joint frames and contact manifolds, so it lives apart from the rest
// of the puppet and works on Bullet types directly.
//
// Why: a hazard push of 200 units/s on one limb, or the drag spring at full stretch,
// asks the limb for a joint-consistent spin far beyond what Bullet integrates in one
// step (angular speed caps, at most a quarter turn per step). Its iterative solver then
// leaves joints torn apart for several steps. Before such a step the figure's locked
// joints are solved exactly instead, together with the contacts the figure rests on
// (no approach along their normals), with each body's rotational inertia raised
// kInertiaScale times: the impact is shared out as motion of the whole figure rather
// than as spins the integrator cannot follow. Bullet then starts from velocities that
// already keep the joints together. Quiet steps are left alone.
#include <algorithm>
#include <cmath>

#include "engine/physics/configurable_joint.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"

namespace rf {
namespace {

// A step is violent when some joint's anchors would part faster than this (units/s).
constexpr double kViolentSpeed = 4;
constexpr double kInertiaScale = 400;
constexpr int kActiveSetPasses = 6;
constexpr float kContactDistance = 0.02f;

struct V3 {
  double x = 0, y = 0, z = 0;
  V3() = default;
  V3(double a, double b, double c) : x(a), y(b), z(c) {}
  explicit V3(const btVector3& v) : x(v.x()), y(v.y()), z(v.z()) {}
  V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(double s) const { return {x * s, y * s, z * s}; }
  V3& operator+=(const V3& o) { return x += o.x, y += o.y, z += o.z, *this; }
  double dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
  V3 cross(const V3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double length() const { return std::sqrt(dot(*this)); }
};

struct M3 {
  double m[3][3] = {};
  V3 operator*(const V3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
};

// Cholesky solve of the n x n system a x = b (row-major, overwritten). False when a is
// not positive definite.
bool choleskySolve(std::vector<double>& a, std::vector<double>& b, size_t n) {
  for (size_t j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (size_t p = 0; p < j; ++p) d -= a[j * n + p] * a[j * n + p];
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    a[j * n + j] = d;
    for (size_t i = j + 1; i < n; ++i) {
      double x = a[i * n + j];
      for (size_t p = 0; p < j; ++p) x -= a[i * n + p] * a[j * n + p];
      a[i * n + j] = x / d;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    double x = b[i];
    for (size_t p = 0; p < i; ++p) x -= a[i * n + p] * b[p];
    b[i] = x / a[i * n + i];
  }
  for (size_t i = n; i-- > 0;) {
    double x = b[i];
    for (size_t p = i + 1; p < n; ++p) x -= a[p * n + i] * b[p];
    b[i] = x / a[i * n + i];
  }
  return true;
}

}  // namespace

struct Puppet::Presolver {
  struct Body {
    physics_detail::BodyRec* rec = nullptr;
    double invMass = 0;
    M3 invInertia;  // world, raised
    V3 v, w;        // the velocities the step starts with
    V3 com;
  };
  // One scalar constraint: J = [lin, ang] on body a, and [-lin, -angB] on body b.
  struct Row {
    int a = -1, b = -1;
    V3 lin, angA, angB;
    double target = 0;  // wanted relative velocity along the row
    bool contact = false;
  };
  std::vector<Body> bodies;
  std::vector<int> bodyOfMuscle;
  std::vector<Row> rows;
  std::vector<double> k, rhs, sub, x, lambda;
  std::vector<size_t> active;
  std::vector<uint8_t> on;
  std::vector<V3> dv, dw;
};

Puppet::Puppet() = default;
Puppet::~Puppet() = default;

void Puppet::presolveJoints(float dt) {
  if (jointErrorReduction < 0 || dt <= 0) return;
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps) return;
  PhysicsWorld::Impl& w = ps->world().impl();
  if (!presolver_) presolver_ = std::make_unique<Presolver>();
  Presolver& s = *presolver_;
  const int n = muscleCount();
  s.bodies.clear();
  s.rows.clear();
  s.bodyOfMuscle.assign(static_cast<size_t>(n), -1);

  auto addBody = [&](int mi) -> int {
    if (s.bodyOfMuscle[size_t(mi)] >= 0) return s.bodyOfMuscle[size_t(mi)];
    Rigidbody* rb = muscles_[size_t(mi)].body.get();
    physics_detail::BodyRec* rec = rb && rb->handle() ? w.body(rb->handle()) : nullptr;
    if (!rec || !rec->rb) return -1;
    Presolver::Body b;
    b.rec = rec;
    const btRigidBody& r = *rec->rb;
    if (!rec->kinematic) {
      b.invMass = r.getInvMass();
      const btMatrix3x3 ii = r.getInvInertiaTensorWorld();
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b.invInertia.m[i][j] = ii[i][j] / kInertiaScale;
    }
    b.v = V3(r.getLinearVelocity());
    b.w = V3(r.getAngularVelocity());
    if (rec->pending && !rec->kinematic) {
      b.v += V3(toBt(rec->dv + rec->accel * dt));
      b.w += V3(toBt(rec->dw + rec->angAccel * dt));
    }
    b.com = V3(r.getCenterOfMassPosition());
    s.bodies.push_back(b);
    return s.bodyOfMuscle[size_t(mi)] = static_cast<int>(s.bodies.size()) - 1;
  };

  // Joint rows: three per locked joint between two muscles.
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    const Muscle& m = muscles_[size_t(i)];
    ConfigurableJoint* j = m.joint.get();
    Rigidbody* other = j ? j->connectedBody() : nullptr;
    if (!j || !j->handle() || !other) continue;
    physics_detail::JointRec* jr = w.joint(j->handle());
    if (!jr || !jr->c) continue;
    bool locked = true;
    for (JointMotion mo : jr->limits.linear) locked = locked && mo == JointMotion::Locked;
    const int po = muscleIndex(other);
    if (!locked || po < 0) continue;
    const int ia = addBody(i), ib = addBody(po);
    if (ia < 0 || ib < 0) continue;
    const Presolver::Body &A = s.bodies[size_t(ia)], &B = s.bodies[size_t(ib)];
    if (A.invMass == 0 && B.invMass == 0) continue;
    const V3 pa(w.bodyPivot(*A.rec) * jr->frameA.getOrigin()),
        pb(w.bodyPivot(*B.rec) * jr->frameB.getOrigin());
    const V3 ra = pa - A.com, rb = pb - B.com;
    const V3 u = (A.v + A.w.cross(ra)) - (B.v + B.w.cross(rb));
    const V3 want = (pb - pa) * (jointErrorReduction / dt);
    worst = std::max(worst, (u - want).length());
    const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const V3& e : axes) {
      Presolver::Row r;
      r.a = ia, r.b = ib;
      r.lin = e;
      r.angA = ra.cross(e);
      r.angB = rb.cross(e);
      r.target = want.dot(e);
      s.rows.push_back(r);
    }
  }
  if (s.rows.empty() || worst < kViolentSpeed) return;

  // Contact rows: the figure's bodies against anything else they touch.
  btDispatcher* d = w.world->getDispatcher();
  for (int mi = 0; mi < d->getNumManifolds(); ++mi) {
    const btPersistentManifold* man = d->getManifoldByIndexInternal(mi);
    const btCollisionObject *o0 = man->getBody0(), *o1 = man->getBody1();
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
    int f0 = -1, f1 = -1;
    for (size_t bi = 0; bi < s.bodies.size(); ++bi) {
      if (s.bodies[bi].rec->rb == o0) f0 = int(bi);
      if (s.bodies[bi].rec->rb == o1) f1 = int(bi);
    }
    if ((f0 < 0) == (f1 < 0)) continue;  // not the figure's, or inside the figure
    for (int p = 0; p < man->getNumContacts(); ++p) {
      const btManifoldPoint& pt = man->getContactPoint(p);
      if (pt.getDistance() > kContactDistance) continue;
      const bool first = f0 >= 0;
      const Presolver::Body& B = s.bodies[size_t(first ? f0 : f1)];
      const V3 normal =
          first ? V3(pt.m_normalWorldOnB) : V3(pt.m_normalWorldOnB) * -1.0;  // out of the obstacle
      const V3 r = V3(first ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB()) - B.com;
      Presolver::Row row;
      row.a = first ? f0 : f1;
      row.lin = normal;
      row.angA = r.cross(normal);
      row.contact = true;
      s.rows.push_back(row);
    }
  }

  // K = J M^-1 J^T over all rows.
  const size_t dim = s.rows.size();
  s.k.assign(dim * dim, 0.0);
  auto part = [&](const Presolver::Row& r, int body, V3& lin, V3& ang) {
    if (r.a == body) return lin = r.lin, ang = r.angA, true;
    if (r.b == body) return lin = r.lin * -1.0, ang = r.angB * -1.0, true;
    return false;
  };
  std::vector<double>& rhs = s.rhs;
  rhs.assign(dim, 0.0);
  for (size_t i = 0; i < dim; ++i) {
    const Presolver::Row& ri = s.rows[i];
    double jv = 0;
    for (int body : {ri.a, ri.b}) {
      if (body < 0) continue;
      V3 li, ai;
      part(ri, body, li, ai);
      const Presolver::Body& B = s.bodies[size_t(body)];
      jv += li.dot(B.v) + ai.dot(B.w);
    }
    rhs[i] = ri.target - jv;
    for (size_t j = i; j < dim; ++j) {
      const Presolver::Row& rj = s.rows[j];
      double sum = 0;
      for (int body : {ri.a, ri.b}) {
        V3 li, ai, lj, aj;
        if (body < 0 || !part(ri, body, li, ai) || !part(rj, body, lj, aj)) continue;
        const Presolver::Body& B = s.bodies[size_t(body)];
        sum += B.invMass * li.dot(lj) + ai.dot(B.invInertia * aj);
      }
      s.k[i * dim + j] = s.k[j * dim + i] = sum;
    }
    s.k[i * dim + i] += 1e-9;  // keeps a redundant set solvable
  }

  // Active set: joint rows always; contact rows while they push (lambda >= 0) or while
  // leaving them out would let the body sink.
  s.on.assign(dim, 0);
  for (size_t i = 0; i < dim; ++i) s.on[i] = !s.rows[i].contact || rhs[i] > 0;
  s.lambda.assign(dim, 0.0);
  for (int pass = 0; pass < kActiveSetPasses; ++pass) {
    s.active.clear();
    for (size_t i = 0; i < dim; ++i)
      if (s.on[i]) s.active.push_back(i);
    const size_t m = s.active.size();
    s.sub.resize(m * m);
    s.x.resize(m);
    for (size_t a = 0; a < m; ++a) {
      s.x[a] = rhs[s.active[a]];
      for (size_t b = 0; b < m; ++b) s.sub[a * m + b] = s.k[s.active[a] * dim + s.active[b]];
    }
    if (!choleskySolve(s.sub, s.x, m)) return;  // degenerate: leave it to the physics solver
    std::fill(s.lambda.begin(), s.lambda.end(), 0.0);
    for (size_t a = 0; a < m; ++a) s.lambda[s.active[a]] = s.x[a];
    bool changed = false;
    for (size_t i = 0; i < dim; ++i) {
      if (!s.rows[i].contact) continue;
      if (s.on[i] && s.lambda[i] < 0) {
        s.on[i] = 0, changed = true;
      } else if (!s.on[i]) {
        double v = -rhs[i];
        for (size_t j = 0; j < dim; ++j) v += s.k[i * dim + j] * s.lambda[j];
        if (v < -1e-6) s.on[i] = 1, changed = true;
      }
    }
    if (!changed) break;
  }

  // Apply the impulses as velocity changes, spins from the raised inertia.
  s.dv.assign(s.bodies.size(), V3());
  s.dw.assign(s.bodies.size(), V3());
  for (size_t i = 0; i < dim; ++i) {
    if (s.lambda[i] == 0) continue;
    const Presolver::Row& r = s.rows[i];
    for (int body : {r.a, r.b}) {
      V3 li, ai;
      if (body < 0 || !part(r, body, li, ai)) continue;
      const Presolver::Body& B = s.bodies[size_t(body)];
      s.dv[size_t(body)] += li * (B.invMass * s.lambda[i]);
      s.dw[size_t(body)] += B.invInertia * (ai * s.lambda[i]);
    }
  }
  for (int i = 0; i < n; ++i) {
    const int bi = s.bodyOfMuscle[size_t(i)];
    if (bi < 0 || s.bodies[size_t(bi)].invMass == 0) continue;
    Rigidbody* rb = muscles_[size_t(i)].body.get();
    const V3 &a = s.dv[size_t(bi)], &b = s.dw[size_t(bi)];
    steer(ps->world(), *rb, vec3(float(a.x), float(a.y), float(a.z)), vec3(float(b.x), float(b.y), float(b.z)));
  }
}

}  // namespace rf
