#include "engine/softbody/soft_body.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_assets.h"
#include "engine/softbody/soft_body_system.h"
#include "engine/softbody/soft_block.h"

namespace rf {

namespace {

std::vector<SoftBody*>& registry() {
  static std::vector<SoftBody*> list;
  return list;
}

btVector3 bt(vec3 v) { return btVector3(v.x, v.y, v.z); }
vec3 fromBt(const btVector3& v) { return vec3(v.x(), v.y(), v.z()); }

btSoftBody* body(void* h) { return static_cast<btSoftBody*>(h); }

void meetOtherSoftBodies(btSoftBody* sb) {
  if (sb->m_cfg.collisions & btSoftBody::fCollision::VF_SS) return;
  sb->m_cfg.collisions |= btSoftBody::fCollision::VF_SS;
  sb->initializeFaceTree();
}

}  // namespace

const std::vector<SoftBody*>& SoftBody::all() { return registry(); }

void SoftBody::start() { build(); }

void SoftBody::build() {
  if (handle_) return;
  SoftSurface surf;
  const vec3 origin = transform().position();
  const quat rotation = transform().rotation();
  if (shape == "block") {
    surf = softBlock(size, softBlockCounts(size, std::clamp(resolution, 2, 12)));
  } else if (shape == "mesh") {
    const Mesh* m = MeshLibrary::find(mesh.name);
    if (!m) {
      log::warn("SoftBody on '{}': field mesh: unknown mesh '{}'; no soft body", name(), mesh.name);
      return;
    }
    surf = softSurfaceOf(*m, transform().lossyScale());
  } else {
    log::warn("SoftBody on '{}': field shape: '{}' is neither \"block\" nor \"mesh\"; no soft body", name(), shape);
    return;
  }
  if (surf.points.size() < 4) {
    log::warn("SoftBody on '{}': the surface has fewer than 4 points; no soft body", name());
    return;
  }
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    log::warn("SoftBody on '{}': field mass: {} must be positive; 1 used", name(), mass);
    mass = 1;
  }

  PhysicsWorld& world = PhysicsSystem::get().world();
  btSoftBodyWorldInfo* info = SoftBodySystem::useSoftWorld(world);
  if (!info) return;

  std::vector<btScalar> verts;
  verts.reserve(surf.points.size() * 3);
  for (vec3 p : surf.points) {
    const vec3 w = origin + rotation * p;
    verts.insert(verts.end(), {w.x, w.y, w.z});
  }
  btSoftBody* sb = btSoftBodyHelpers::CreateFromTriMesh(*info, verts.data(), surf.triangles.data(),
                                                        int(surf.triangles.size() / 3), false);
  // The surface's edges are its links; bending links keep the faces from folding.
  btSoftBody::Material* mat = sb->m_materials[0];
  mat->m_kLST = std::clamp(stiffness, 0.01f, 1.0f);
  mat->m_kAST = mat->m_kLST;
  sb->generateBendingConstraints(2, mat);
  sb->m_cfg.piterations = 4;
  // Bullet damps every substep and the whole velocity, a drag that held a falling
  // block near 0.6 units/s; the wobble is damped once per step instead (dampWobble).
  sb->m_cfg.kDP = 0;
  sb->m_cfg.kDF = std::clamp(friction, 0.0f, 1.0f);
  // Bullet turns a contact's push-out into particle velocity and pushes the rigid body
  // with it; at full hardness, undamped, a ball landing on the jelly was thrown back
  // faster than it came and a block placed on the floor hopped. Pushing out over a few
  // substeps keeps both calm and still stops a 200 units/s push at the floor and walls.
  sb->m_cfg.kCHR = 0.2f;  // moving rigid bodies: the ball, the figure's limbs
  sb->m_cfg.kKHR = 0.5f;  // static ones: the floor, the walls
  sb->m_cfg.kSHR = 1.0f;
  // Soft-soft contact (VF_SS) keeps a tree of the faces that Bullet refits on every
  // substep, a fifth of a lone body's cost: it is on from a scene's second soft body.
  sb->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
  if (pressure > 0.0f) sb->m_cfg.kPR = pressure;
  if (shapeMatching > 0.0f) {
    sb->m_cfg.kMT = std::clamp(shapeMatching, 0.0f, 1.0f);
    sb->setPose(pressure > 0.0f, true);
  } else if (pressure > 0.0f) {
    sb->setPose(true, false);
  }
  sb->setTotalMass(mass, false);
  sb->getCollisionShape()->setMargin(std::max(0.001f, margin));
  // What Bullet would set up in the body's first step, done now, off the level's first
  // frame.
  if (sb->m_bUpdateRtCst) {
    sb->m_bUpdateRtCst = false;
    sb->updateConstants();
  }
  sb->setUserPointer(this);
  sb->m_worldInfo = info;
  world.impl().softWorld->addSoftBody(sb);
  handle_ = sb;
  surface_ = std::move(surf.triangles);
  registry().push_back(this);
  if (registry().size() > 1)
    for (SoftBody* b : registry()) meetOtherSoftBodies(body(b->handle_));
}

void SoftBody::onDestroy() {
  if (!handle_) return;
  registry().erase(std::remove(registry().begin(), registry().end(), this), registry().end());
  if (PhysicsSystem* ps = PhysicsSystem::find())
    if (btSoftRigidDynamicsWorld* sw = ps->world().impl().softWorld) sw->removeSoftBody(body(handle_));
  delete body(handle_);
  handle_ = nullptr;
}

void SoftBody::readd() {
  if (!handle_) return;
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps || !ps->world().impl().softWorld) return;
  body(handle_)->m_worldInfo = ps->world().impl().softInfo.get();
  ps->world().impl().softWorld->addSoftBody(body(handle_));
}

int SoftBody::particleCount() const { return handle_ ? body(handle_)->m_nodes.size() : 0; }

vec3 SoftBody::particlePosition(int i) const {
  if (i < 0 || i >= particleCount()) return vec3(0.0f);
  return fromBt(body(handle_)->m_nodes[i].m_x);
}

vec3 SoftBody::particleVelocity(int i) const {
  if (i < 0 || i >= particleCount()) return vec3(0.0f);
  return fromBt(body(handle_)->m_nodes[i].m_v);
}

float SoftBody::particleMass(int i) const {
  if (i < 0 || i >= particleCount()) return 0;
  const btScalar im = body(handle_)->m_nodes[i].m_im;
  return im > 0 ? 1.0f / im : 0.0f;
}

void SoftBody::setParticleVelocity(int i, vec3 v) {
  if (i < 0 || i >= particleCount() || !std::isfinite(v.x + v.y + v.z)) return;
  body(handle_)->m_nodes[i].m_v = bt(v);
  body(handle_)->activate(true);
}

void SoftBody::addParticleForce(int i, vec3 f) {
  if (i < 0 || i >= particleCount() || !std::isfinite(f.x + f.y + f.z)) return;
  // Bullet clears a soft body's forces after the first substep; as a velocity change it
  // acts over the whole step like a rigid body's force.
  btSoftBody::Node& n = body(handle_)->m_nodes[i];
  PhysicsSystem* ps = PhysicsSystem::find();
  const float dt = ps ? ps->world().fixedDeltaTime() : 0.02f;
  n.m_v += bt(f) * n.m_im * dt;
  body(handle_)->activate(true);
}

void SoftBody::addVelocity(vec3 dv) {
  if (!handle_ || !std::isfinite(dv.x + dv.y + dv.z)) return;
  body(handle_)->addVelocity(bt(dv));
  body(handle_)->activate(true);
}

vec3 SoftBody::centerOfMass() const {
  if (!handle_) return transform().position();
  return fromBt(body(handle_)->getCenterOfMass());
}

void SoftBody::capSpeed(float maxSpeed) {
  if (!handle_) return;
  btSoftBody* sb = body(handle_);
  const btScalar cap2 = maxSpeed * maxSpeed;
  for (int i = 0; i < sb->m_nodes.size(); ++i) {
    btSoftBody::Node& n = sb->m_nodes[i];
    const btScalar s2 = n.m_v.length2();
    if (s2 > cap2) n.m_v *= maxSpeed / std::sqrt(s2);
  }
}

void SoftBody::dampWobble() {
  if (!handle_) return;
  const float k = std::clamp(damping, 0.0f, 1.0f);
  if (k <= 0.0f) return;
  btSoftBody* sb = body(handle_);
  const int n = sb->m_nodes.size();
  // The body's rigid motion: momentum over mass, and the spin that carries the
  // particles' angular momentum about the centre of mass.
  btScalar m = 0;
  btVector3 c(0, 0, 0), p(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    const btSoftBody::Node& nd = sb->m_nodes[i];
    if (nd.m_im <= 0) continue;
    const btScalar mi = 1 / nd.m_im;
    m += mi;
    c += nd.m_x * mi;
    p += nd.m_v * mi;
  }
  if (m <= 0) return;
  c /= m;
  const btVector3 v = p / m;
  btVector3 l(0, 0, 0);
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < n; ++i) {
    const btSoftBody::Node& nd = sb->m_nodes[i];
    if (nd.m_im <= 0) continue;
    const btScalar mi = 1 / nd.m_im;
    const btVector3 r = nd.m_x - c;
    l += r.cross(nd.m_v - v) * mi;
    const btScalar r2 = r.length2();
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) inertia[a][b] += mi * ((a == b ? r2 : 0) - r[a] * r[b]);
  }
  const btVector3 w = std::abs(inertia.determinant()) > 1e-12 ? inertia.inverse() * l : btVector3(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    btSoftBody::Node& nd = sb->m_nodes[i];
    if (nd.m_im <= 0) continue;
    const btVector3 rigid = v + w.cross(nd.m_x - c);
    nd.m_v -= (nd.m_v - rigid) * k;
  }
}

void SoftBody::reflect(TypeBuilder<SoftBody>& t) {
  t.field("shape", &SoftBody::shape)
      .field("mesh", &SoftBody::mesh)
      .field("size", &SoftBody::size)
      .field("resolution", &SoftBody::resolution)
      .field("mass", &SoftBody::mass)
      .field("stiffness", &SoftBody::stiffness)
      .field("pressure", &SoftBody::pressure)
      .field("shapeMatching", &SoftBody::shapeMatching)
      .field("damping", &SoftBody::damping)
      .field("friction", &SoftBody::friction)
      .field("margin", &SoftBody::margin);
}

}  // namespace rf
