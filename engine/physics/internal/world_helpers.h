#pragma once
// Small helpers shared by the physics world's source files (physics_world.cpp and
// the bodies, colliders, joints, contacts and queries files beside it).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/hull_reduce.h"

namespace rf::physics_detail {

inline constexpr uint32_t kNone = UINT32_MAX;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegToRad = kPi / 180.0f;

inline bool finite(float v) { return std::isfinite(v); }
inline bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-12f;
}
inline bool finite(const Pose& p) { return finite(p.position) && finite(p.rotation); }
inline Pose normalized(Pose p) {
  p.rotation = glm::normalize(p.rotation);
  return p;
}

// A fresh record in a reused or new slot; the generation survives so stale handles stay stale.
template <class Rec>
inline uint32_t claimSlot(std::vector<Rec>& recs, std::vector<uint32_t>& freeSlots) {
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

inline uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// Both surfaces count half: the usual "average" combine for friction and bounce.
inline btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
inline btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Compound children carry their collider slot in the shape's user index and the
// owning world in its user pointer, so an ignored pair can be skipped per child.
inline bool childShapePairFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* w = static_cast<const PhysicsWorld::Impl*>(s0->getUserPointer());
  if (!w) w = static_cast<const PhysicsWorld::Impl*>(s1->getUserPointer());
  if (!w || w->ignored.empty()) return true;
  int a = s0->getUserIndex(), b = s1->getUserIndex();
  if (a < 0 || b < 0) return true;
  return !w->isIgnored(uint32_t(a), uint32_t(b));
}

inline float shapeVolume(const ShapeDesc& d, const btCollisionShape* shape) {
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
inline glm::vec3 shapeCentre(const ShapeDesc& d, const btCollisionShape* shape) {
  if (d.type != ShapeType::ConvexHull) return glm::vec3(0.0f);
  btVector3 mn, mx;
  shape->getAabb(btTransform::getIdentity(), mn, mx);
  return toGlm((mn + mx) * btScalar(0.5));
}

inline float smallestHalfSize(const btCollisionShape* shape) {
  btVector3 mn, mx;
  shape->getAabb(btTransform::getIdentity(), mn, mx);
  btVector3 e = (mx - mn) * btScalar(0.5);
  return float(std::min({e.x(), e.y(), e.z()}));
}

// Shape in its final size. Sizes are taken as magnitudes and kept above a
// small minimum so a flat box (size 0 on one axis) still collides.
inline std::unique_ptr<btCollisionShape> makeShape(ShapeDesc& d, std::vector<glm::vec3>& hull,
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
      // A fine mesh keeps hundreds of points on its hull, and every support query loops
      // over all of them: cut to a few dozen (see hull_reduce.h).
      if (hull.size() > 16) {
        float dropped = reduceHull(hull);
        if (dropped > 0.0f)
          log::debug("physics: collider '{}': hull cut to {} points, {:.4f} at most inside the mesh", name,
                     hull.size(), dropped);
      }
      auto s = std::make_unique<btConvexHullShape>();
      for (auto p : hull) s->addPoint(toBt(p), false);
      s->recalcLocalAabb();
      s->setMargin(0.01f);
      return s;
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

inline bool validShape(const ShapeDesc& d, std::string_view name) {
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

inline glm::vec3 factorOf(int flags, int x, int y, int z) {
  return glm::vec3((flags & x) ? 0.0f : 1.0f, (flags & y) ? 0.0f : 1.0f, (flags & z) ? 0.0f : 1.0f);
}

}  // namespace rf::physics_detail
