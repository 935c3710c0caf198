#include "hazards/explosion.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "ragdoll/head_collision_break.h"

namespace hazards {

namespace {
constexpr float kRemoteLimit = 1000;
}

int sweep(const Explosion& e) {
  // An explosion is a one-off event, not a per-frame path: a fresh list is fine, and
  // stays valid should a break set off something that sweeps again.
  const std::vector<rf::Collider*> hits = rf::Physics::overlapSphere(e.centre, e.searchRadius);
  int broken = 0;
  for (rf::Collider* c : hits) {
    if (!c->compareTag("ragdoll")) continue;
    auto* limb = c->gameObject()->getComponent<headCollisionBreak>();
    if (!limb) continue;
    if (e.remote) *e.closestDistance = kRemoteLimit;
    const rf::vec3 at = c->transform().position();
    if (!(rf::math::distance(e.centre, at) < *e.closestDistance) || limb->isColorChanged) continue;
    limb->explodeBy(e.kind);
    ++broken;
    if (rf::Rigidbody* rb = c->attachedRigidbody()) {
      const rf::vec3 away = rf::math::normalizeSafe(at - e.centre);
      rb->addForce(away * e.forceMagnitude * rb->mass(), rf::ForceMode::Force);
    }
  }
  return broken;
}

}  // namespace hazards
