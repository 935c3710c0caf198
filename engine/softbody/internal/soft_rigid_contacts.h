#pragma once
// Particle contacts of a soft body with one convex rigid shape (a box, a sphere or a
// capsule), from the shape's exact distance. Bullet's own contacts read a distance field
// it fills cell by cell, each cell 64 GJK queries: a scene's first step built some 70
// cells (4 ms) and every new place a limb touched the jelly built more, the worst
// frames of a soft level. The contacts are Bullet's otherwise (the same margins,
// impulse matrix, friction and hardness), so its solver treats them alike.
// Only engine .cpp files include this.
class btSoftBody;
struct btCollisionObjectWrapper;

namespace rf {

// Adds the soft body's particle contacts with `other` to its contact list; false (and
// nothing added) when the shape is not one of the three, for Bullet's own handler.
bool addExactContacts(btSoftBody& body, const btCollisionObjectWrapper& other);

}  // namespace rf
