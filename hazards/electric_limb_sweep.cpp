/*
 * Breaks and throws the limbs around a point in one pass over a physics query.
 */
#include "hazards/electric_limb_sweep.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "ragdoll/head_collision_break.h"

int sweepLimbs(const rf::vec3& centre, const LimbSweep& sweep, std::vector<rf::Collider*>& scratch,
               const std::function<void(rf::GameObject& limb)>& onLimb) {
  rf::Physics::overlapSphere(centre, sweep.searchRadius, scratch);
  int broken = 0;
  for (rf::Collider* c : scratch) {
    rf::GameObject& limb = *c->gameObject();
    if (!limb.compareTag("ragdoll")) continue;
    auto* head = limb.getComponent<headCollisionBreak>();
    if (!head) continue;
    if (onLimb) onLimb(limb);
    // Measured to the limb object's position, not its surface: with closestDistance 1, a limb at
    // exactly 1 stays whole.
    const float d = rf::math::distance(centre, limb.transform().position());
    if (!(d < sweep.closestDistance) || head->isColorChanged) continue;
    head->explodeBy(sweep.kind);
    ++broken;
    if (rf::Rigidbody* rb = c->attachedRigidbody()) {
      const rf::vec3 dir = rf::math::normalizeSafe(c->transform().position() - centre);
      // Scaling by mass gives light and heavy limbs the same acceleration: forceMagnitude 10 on a
      // mass of 2 is a force of 20.
      rb->addForce(dir * sweep.forceMagnitude * rb->mass(), rf::ForceMode::Force);
    }
  }
  return broken;
}
