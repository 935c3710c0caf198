#pragma once
// SoftBodySolver: one particle list over the soft bodies on its object and below it (in
// hierarchy order, each body's particles in its own order). Indices into it are the
// solver indices; a body's particles are firstIndexOf(body) + 0..count-1. Looked up anew
// on each call, so bodies added or removed are seen at once.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class SoftBody;

class SoftBodySolver : public Component {
 public:
  int particleCount() const;
  vec3 particlePosition(int solverIndex) const;  // world space; zero for a bad index
  int firstIndexOf(const SoftBody& body) const;  // -1 when the body is not in this solver

  static void reflect(TypeBuilder<SoftBodySolver>&) {}
};

}  // namespace rf
