/*
 * Joins the particles of several soft bodies into one index range by walking the same child list
 * on each call and adding up the counts.
 */
#include "engine/softbody/soft_body_solver.h"

#include "engine/core/game_object.h"
#include "engine/softbody/soft_body.h"

namespace rf {

int SoftBodySolver::particleCount() const {
  int n = 0;
  for (SoftBody* b : gameObject()->getComponentsInChildren<SoftBody>()) n += b->particleCount();
  return n;
}

vec3 SoftBodySolver::particlePosition(int i) const {
  if (i < 0) return vec3(0.0f);
  for (SoftBody* b : gameObject()->getComponentsInChildren<SoftBody>()) {
    if (i < b->particleCount()) return b->particlePosition(i);
    // Makes the index relative to the next body: with bodies of 10 and 20 particles, index 12
    // becomes 2 in the second.
    i -= b->particleCount();
  }
  return vec3(0.0f);
}

int SoftBodySolver::firstIndexOf(const SoftBody& body) const {
  int first = 0;
  for (SoftBody* b : gameObject()->getComponentsInChildren<SoftBody>()) {
    if (b == &body) return first;
    first += b->particleCount();
  }
  return -1;
}

}  // namespace rf
