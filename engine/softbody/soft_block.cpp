/*
 * Makes the point and triangle lists for a soft body, either from a box laid out as six face grids
 * or from an existing mesh. Both routes pass each position through PointIndex, so grids meeting at
 * a box edge, or mesh vertices split at a seam, get one shared index. softBlockCounts works out
 * the grid counts that softBlock takes.
 */
#include "engine/softbody/soft_block.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/mesh.h"

namespace rf {

namespace {

// Points merged by position, rounded to 1e-4 units.
struct PointIndex {
  SoftSurface& s;
  std::map<std::tuple<long, long, long>, int> at;
  int operator()(vec3 p) {
    const auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    // emplace leaves a known key alone, so the first position seen is kept: 0.50001 and 0.50004
    // both round to 5000 and become one point.
    auto [it, fresh] = at.emplace(key, int(s.points.size()));
    if (fresh) s.points.push_back(p);
    return it->second;
  }
};

}  // namespace

SoftSurface softBlock(vec3 size, int n) { return softBlock(size, glm::ivec3(n)); }

SoftSurface softBlock(vec3 size, glm::ivec3 n) {
  SoftSurface s;
  PointIndex index{s, {}};
  const vec3 h = size * 0.5f;
  // Each face: a normal axis, a sign, and two in-face axes ordered so u x v points out.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {1, -1}) {
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      const int u = sign > 0 ? a : b, v = sign > 0 ? b : a;
      const int nu = n[u], nv = n[v];
      std::vector<int> grid(size_t(nu * nv));
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
          vec3 p(0.0f);
          p[axis] = h[axis] * float(sign);
          // The end points land on the edges: size 2 with 5 points runs from -1 to 1 in steps of
          // 0.5. A count of 1 would divide by zero.
          p[u] = -h[u] + size[u] * float(i) / float(nu - 1);
          p[v] = -h[v] + size[v] * float(j) / float(nv - 1);
          grid[size_t(j * nu + i)] = index(p);
        }
      for (int j = 0; j + 1 < nv; ++j)
        for (int i = 0; i + 1 < nu; ++i) {
          const int p00 = grid[size_t(j * nu + i)], p10 = grid[size_t(j * nu + i + 1)];
          const int p01 = grid[size_t((j + 1) * nu + i)], p11 = grid[size_t((j + 1) * nu + i + 1)];
          s.triangles.insert(s.triangles.end(), {p00, p10, p11, p00, p11, p01});
        }
    }
  }
  return s;
}

glm::ivec3 softBlockCounts(vec3 size, int alongLongest) {
  const float longest = std::max({size.x, size.y, size.z});
  glm::ivec3 n(alongLongest);
  if (!(longest > 0.0f)) return n;
  // Scales the gaps, not the points: size (2, 1, 0.5) with 9 along the longest has 8, 4 and 2
  // gaps, so 9, 5 and 3 points.
  for (int axis = 0; axis < 3; ++axis)
    n[axis] = std::max(2, int(std::lround(size[axis] / longest * float(alongLongest - 1))) + 1);
  return n;
}

SoftSurface softSurfaceOf(const Mesh& mesh, vec3 scale) {
  SoftSurface s;
  PointIndex index{s, {}};
  std::vector<int> remap;
  remap.reserve(mesh.vertices().size());
  // Scaling comes first, so the merge distance applies at the final size.
  for (const MeshVertex& v : mesh.vertices()) remap.push_back(index(v.position * scale));
  for (uint32_t i : mesh.indices()) s.triangles.push_back(remap[i]);
  return s;
}

}  // namespace rf
