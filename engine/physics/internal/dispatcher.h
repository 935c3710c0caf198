#pragma once
// Dispatcher: the per-pair filter run before narrow phase every step.
#include "engine/physics/internal/world_helpers.h"

namespace rf::physics_detail {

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

}  // namespace rf::physics_detail
