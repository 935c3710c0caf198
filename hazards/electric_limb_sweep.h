#pragma once
// The discharge both the electric hazards and the toaster run: every figure limb found
// around a point is broken through its headCollisionBreak and thrown outward.
//
// Colliders within searchRadius of `centre` are visited in the query's order. A collider
// counts as a limb when its object is tagged "ragdoll" and carries a headCollisionBreak;
// anything else is passed over. For each limb, `onLimb` (when given) is called first with
// the limb's object, whether or not it is then broken. A limb is broken when its object
// lies strictly closer than closestDistance to `centre` and its component does not have
// isColorChanged set: explodeBy(kind), then a one-step force of
// direction x forceMagnitude x the attached body's mass, away from `centre` (no push when
// the limb sits on the centre, 0.00001 or closer). A limb broken before is broken again.
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace rf {
class Collider;
class GameObject;
}  // namespace rf

struct LimbSweep {
  float searchRadius = 50;
  float closestDistance = 1;
  float forceMagnitude = 1;
  const char* kind = "hazard";  // what the break report names (headCollisionBreak::explodeBy)
};

// Returns how many limbs were broken. `scratch` holds the query's colliders, so a caller
// that keeps it between calls does not allocate.
int sweepLimbs(const rf::vec3& centre, const LimbSweep& sweep, std::vector<rf::Collider*>& scratch,
               const std::function<void(rf::GameObject& limb)>& onLimb = {});
