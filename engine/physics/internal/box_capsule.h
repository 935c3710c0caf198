#pragma once
// Box against capsule, the commonest pair of a figure's step (a limb near the floor or
// a wall): Bullet runs its general convex search (GJK) every substep for every such
// pair whose bounds overlap, and four in ten of them are apart. This wraps Bullet's own
// algorithm and skips the search when the pair holds no contact yet and the capsule's
// bounding sphere is farther from the box than any contact Bullet would keep, so the
// contacts found are exactly Bullet's.
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

class btCollisionConfiguration;
class btCollisionDispatcher;

namespace rf::physics_detail {

// Registers the wrapper for both orders of the pair on `dispatcher`, taking Bullet's
// convex settings from `config`. Does nothing when `config` does not hand this pair to
// the convex algorithm. The returned functions must outlive the dispatcher's use of them.
std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> registerBoxCapsule(
    btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);

}  // namespace rf::physics_detail
