#pragma once
// Box against capsule, the commonest pair of a figure's step (a limb on the floor, at a
// wall, against a torso). Bullet hands it to its general convex search (GJK, and EPA
// when the cores overlap), ~10,000 instructions a pair every substep. The pair has a
// short exact answer: the point of the capsule's segment nearest the box's core, or,
// when the segment reaches into the core, the least push that separates them (the box's
// three face normals and the segment crossed with its three edges). On a face of the
// box a search gives the manifold two points, the capsule's stretch over the face at
// both ends: with one, as Bullet's search gives, a limb lying on a face and pressed
// into it by a strong pull rocks on its one point, its free end sinks within the
// substep, and the push out of the face opens the limb's joints (docs/physics.md).
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btTransform.h>

class btBoxShape;
class btCapsuleShape;
class btCollisionConfiguration;
class btCollisionDispatcher;

namespace rf::physics_detail {

// Where a box and a capsule are nearest (or, overlapping, deepest), margins included.
struct BoxCapsuleContact {
  btVector3 normal;     // world, unit, from the box towards the capsule
  btVector3 onBox;      // world, on the box's surface
  btVector3 onCapsule;  // world, on the capsule's surface
  btScalar distance;    // between the surfaces along normal; negative when they overlap
};

// False when the surfaces are farther apart than maxDistance (out is then untouched).
bool boxCapsuleContact(const btBoxShape& box, const btTransform& boxPose, const btCapsuleShape& capsule,
                       const btTransform& capsulePose, btScalar maxDistance, BoxCapsuleContact& out);
// The manifold's points of a search (0, 1 or 2): out[0] is the contact above; when it
// lies on a face of the box, out[1] is the far end of the capsule's stretch over that
// face, if it is more than a radius away and within maxDistance.
int boxCapsuleContacts(const btBoxShape& box, const btTransform& boxPose, const btCapsuleShape& capsule,
                       const btTransform& capsulePose, btScalar maxDistance, BoxCapsuleContact (&out)[2]);

// The first touch (surfaces within 1 mm) of a capsule moved without turning by `motion`
// from capsulePose towards a box that stays put. False when they do not meet within the
// motion or move apart; else the fraction of the motion and the contact there.
bool boxCapsuleCast(const btBoxShape& box, const btTransform& boxPose, const btCapsuleShape& capsule,
                    const btTransform& capsulePose, const btVector3& motion, btScalar& fraction,
                    BoxCapsuleContact& at);

// Registers the exact algorithm for both orders of the pair on `dispatcher`. The
// returned functions must outlive the dispatcher's use of them. `config` is the
// configuration the dispatcher was made from (kept for the signature's callers).
std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> registerBoxCapsule(
    btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);

}  // namespace rf::physics_detail
