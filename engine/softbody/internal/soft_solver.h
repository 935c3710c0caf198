#pragma once
// SoftSolver: Bullet's soft-body solver with its pass over the links done here. Bullet's
// pass reads each link's two particles out of its large particle records; it was three
// quarters of a soft level's frame (4 passes in each of 16 substeps, 2 600 links for the
// levels' jelly). This one runs the same arithmetic in the same order over a packed copy
// of the positions, so a body moves exactly as under Bullet's own solver (the same
// state hash in levels 34 and 38).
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
