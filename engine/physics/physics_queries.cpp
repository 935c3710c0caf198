// Queries: sphere overlaps and ray casts against the current poses.
#include "engine/physics/physics_world.h"

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/world_helpers.h"

namespace rf {

using namespace physics_detail;

// Order matters: pending body changes are flushed first, then the triggers are placed from the
// bodies' state, and the bounding boxes are rebuilt last because the broadphase culls by them. The
// flag makes a run of queries with no change in between pay for this once.
void PhysicsWorld::Impl::syncForQueries() {
  if (!posesDirty) return;
  flushDirtyBodies();
  for (uint32_t s : liveBodies) syncBodyTriggers(bodies[s]);
  world->updateAabbs();
  posesDirty = false;
}

// ---- queries

namespace {

// The layer is a bit position in the mask and must stay below 32: layer 3 passes when the mask
// contains 8.
bool acceptsCollider(const ColliderRec& c, uint32_t mask, bool triggers) {
  return c.enabled && (mask & (1u << c.layer)) && (triggers || !c.trigger);
}

// First, coarse filter, run per Bullet object. A body passes whatever the mask says, since its
// child shapes may sit on different layers; the callbacks below then filter the collider that was
// really hit.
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
  // A radius of 0 is allowed and becomes 0.0001, so a point query still has a sphere to test with.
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
      // Bullet may also report points that are near but still apart; a positive distance is a gap,
      // while exact touching (0) counts as overlap.
      if (cp.getDistance() > 0.0f) return 0;
      // The query sphere can arrive on either side of the pair, so the child index must be taken
      // from the side that is not the sphere.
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
  // One collider can be reported once per contact point. Sorting by seq makes the order
  // independent of the broadphase and brings the repeats together, which std::unique needs as it
  // drops only neighbours.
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
  // Tested before the division below, so a zero direction never yields a NaN ray.
  if (len < 0.00001f || maxDistance <= 0.0f) return false;
  glm::vec3 dir = direction / len;
  // An infinite maxDistance is accepted above; the cap keeps the end point of the ray finite.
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
      // Returning the fraction unchanged keeps the ray at its present length, so a filtered child
      // does not hide what lies behind it.
      if (c == kNone || !acceptsCollider(w->colliders[c], mask, triggers)) return m_closestHitFraction;
      // Bullet reports only hits nearer than the best so far, so the last collider stored belongs
      // to the point and normal the base class keeps.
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
  // The fraction is of the capped length: 0.25 on a ray of 8 gives a distance of 2.
  hit.distance = cb.m_closestHitFraction * dist;
  return true;
}

}  // namespace rf
