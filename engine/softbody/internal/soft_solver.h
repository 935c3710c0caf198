#pragma once
// SoftSolver: Bullet's soft-body solver with its pass over the links done here. Bullet's
// pass was three quarters of a soft level's frame (4 passes in each of 16 substeps, 2 600
// links for the levels' old jelly), each link waiting on the last: its order puts links
// that share a particle side by side. This one sorts the links into groups that share
// no particle and relaxes them over a packed copy of the positions, four at a time, with
// Bullet's arithmetic for each link.
// Contacts with boxes, spheres and capsules come from their exact distance
// (addExactContacts), other shapes from Bullet's distance field.
// Only the physics world (engine .cpp files) includes this.
#include <BulletSoftBody/btDefaultSoftBodySolver.h>

#include <vector>

namespace rf {

class SoftSolver : public btDefaultSoftBodySolver {
 public:
  void solveConstraints(btScalar dt) override;
  void processCollision(btSoftBody* body, const btCollisionObjectWrapper* other) override;

  struct PackedLink {
    int a, b;
    btScalar c0, c1;  // Bullet's link constants: summed inverse mass over stiffness, rest length squared
  };

 private:
  void solve(btSoftBody& body);
  void packLinks(const btSoftBody& body);
  void relaxLinks(btSoftBody& body);  // one pass, Bullet's PSolve_Links
  const btSoftBody* orderFor_ = nullptr;
  std::vector<int> order_;         // link indices, grouped
  std::vector<int> groupOf_;       // by link index
  std::vector<size_t> groupEnds_;  // into links_
  std::vector<PackedLink> links_;
  std::vector<btVector3> x_;
  std::vector<btScalar> im_;
};

}  // namespace rf
