// Contacts: touching pairs gathered from the manifolds after each step and turned
// into Begin/Stay/End events.
#include "engine/physics/physics_world.h"

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/world_helpers.h"
#include "engine/physics/internal/dispatcher.h"

namespace rf {

using namespace physics_detail;

void PhysicsWorld::Impl::endPairsOf(uint32_t slot, uint32_t other) {
  auto it = std::remove_if(prevPairs.begin(), prevPairs.end(), [&](const PairRec& p) {
    bool hit = (p.a == slot || p.b == slot) && (other == kNone || p.a == other || p.b == other);
    if (!hit) return false;
    emitPairEvent(p, ContactPhase::End);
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

int PhysicsWorld::Impl::pairSlot(uint64_t key) {
  // Open addressing over curPairs; the table is cleared with curPairs each step and
  // grows (rarely) past half full.
  if (pairIndex.size() < 2 * (curPairs.size() + 1)) {
    size_t size = 64;  // a power of two: the probe wraps with a mask
    while (size < 4 * (curPairs.size() + 1)) size *= 2;
    pairIndex.assign(size, -1);
    const size_t mask = pairIndex.size() - 1;
    for (size_t i = 0; i < curPairs.size(); ++i) {
      size_t h = size_t(curPairs[i].key * 0x9E3779B97F4A7C15ull) & mask;
      while (pairIndex[h] >= 0) h = (h + 1) & mask;
      pairIndex[h] = int(i);
    }
  }
  const size_t mask = pairIndex.size() - 1;
  size_t h = size_t(key * 0x9E3779B97F4A7C15ull) & mask;
  while (pairIndex[h] >= 0) {
    if (curPairs[size_t(pairIndex[h])].key == key) return pairIndex[h];
    h = (h + 1) & mask;
  }
  pairIndex[h] = int(curPairs.size());
  curPairs.emplace_back();
  curPairs.back().key = key;
  return int(curPairs.size()) - 1;
}

void PhysicsWorld::Impl::collectPairs(int substep) {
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
      PairRec& p = curPairs[size_t(pairSlot(pairKey(c0, c1)))];
      if (p.substep != substep) {  // new this substep: its points replace older ones
        if (p.pointCount == 0 && p.impulse == glm::vec3(0.0f) && !p.touching) {
          p.a = swapped ? c1 : c0;
          p.b = swapped ? c0 : c1;
        }
        p.substep = substep;
        p.pointCount = 0;
      }
      p.trigger = p.trigger || trigger;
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
}

void PhysicsWorld::Impl::mergePairs() {
  // One record per pair already (pairSlot): impulses added up over the substeps (the
  // step's total), the points the last substep's. Events want them in key order.
  std::sort(curPairs.begin(), curPairs.end(),
            [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
  std::fill(pairIndex.begin(), pairIndex.end(), -1);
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

void PhysicsWorld::Impl::emitPairEvent(const PairRec& p, ContactPhase phase) {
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
}

void PhysicsWorld::Impl::emitEvents() {
  size_t i = 0, j = 0;
  while (i < prevPairs.size() || j < curPairs.size()) {
    if (j == curPairs.size() || (i < prevPairs.size() && prevPairs[i].key < curPairs[j].key)) {
      emitPairEvent(prevPairs[i++], ContactPhase::End);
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
      emitPairEvent(p, ContactPhase::Begin);
    } else {
      if (prevPairs[i].trigger != curPairs[j].trigger) {
        emitPairEvent(prevPairs[i], ContactPhase::End);
        emitPairEvent(curPairs[j], ContactPhase::Begin);
      } else {
        if (curPairs[j].trigger || reportContactStay) emitPairEvent(curPairs[j], ContactPhase::Stay);
      }
      ++i;
      ++j;
    }
  }
  std::swap(prevPairs, curPairs);
  std::swap(prevApproach, curApproach);
}

float PhysicsWorld::staticPenetration(BodyId id) const {
  const Impl& w = *impl_;
  const BodyRec* b = w.body(id);
  if (!b || !b->rb) return 0.0f;
  // A contact test of the body as it stands now: the manifolds hold the distances the
  // last substep's search found before its solve and projection moved the body. Only
  // colliders the step already knew as the body's neighbours count (a pair with a
  // manifold): one switched on around the figure in this frame is not a sinking limb.
  struct Deepest : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    btDispatcher* dispatcher = nullptr;
    float depth = 0.0f;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || !o->isStaticObject() || !o->hasContactResponse() ||
          !ContactResultCallback::needsCollision(proxy) || !dispatcher->needsCollision(self, o) ||
          !dispatcher->needsResponse(self, o))
        return false;
      for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if ((m->getBody0() == self && m->getBody1() == o) || (m->getBody0() == o && m->getBody1() == self))
          return true;
      }
      return false;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      depth = std::max(depth, float(-cp.getDistance()));
      return 0;
    }
  } cb;
  cb.self = b->rb;
  cb.dispatcher = w.dispatcher.get();
  w.world->contactTest(b->rb, cb);
  return cb.depth;
}

}  // namespace rf
