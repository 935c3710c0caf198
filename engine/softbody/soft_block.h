#pragma once
// Surfaces a soft body is built from: particle points (local, centred) and triangles as
// point indices, counter-clockwise seen from outside. Points are shared between the
// triangles that meet there, so each is one particle.
#include <vector>

#include "engine/core/math.h"

namespace rf {

class Mesh;

struct SoftSurface {
  std::vector<vec3> points;
  std::vector<int> triangles;
};

// A box of edge lengths `size` with n points per edge (n >= 2), or n.x, n.y, n.z along
// the x, y and z edges.
SoftSurface softBlock(vec3 size, int n);
SoftSurface softBlock(vec3 size, glm::ivec3 n);
// Points per edge for a block: `alongLongest` on its longest edge, and the others at
// about the same spacing (at least 2).
glm::ivec3 softBlockCounts(vec3 size, int alongLongest);
// A mesh's surface scaled by `scale`, its vertices at one place merged into one point.
SoftSurface softSurfaceOf(const Mesh& mesh, vec3 scale);

}  // namespace rf
