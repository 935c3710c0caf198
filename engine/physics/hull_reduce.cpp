#include "engine/physics/internal/hull_reduce.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <glm/geometric.hpp>

namespace rf::physics_detail {
namespace {

// Points added per round, the farthest first. One a round is the plain greedy choice
// but costs a hull per point; adding one for every face at once spends the budget on a
// single round's faces and left a rounded box 1.5 cm short at its edges (0.4–1 cm at 4).
constexpr size_t kBatch = 4;

struct Plane {
  glm::vec3 n;
  float d;
};

// The exact hull of `pts`: its vertices into `verts` and its outward face planes into
// `planes`. Returns false when the points span no volume.
bool hullOf(const std::vector<glm::vec3>& pts, std::vector<glm::vec3>& verts, std::vector<Plane>* planes) {
  btConvexHullComputer hc;
  hc.compute(&pts[0].x, int(sizeof(glm::vec3)), int(pts.size()), 0.0f, 0.0f);
  if (hc.vertices.size() < 4 || hc.faces.size() < 4) return false;
  verts.clear();
  for (int i = 0; i < hc.vertices.size(); ++i) {
    // The input point itself, not the library's rebuilt copy (which rounds).
    int k = hc.original_vertex_index.size() == hc.vertices.size() ? hc.original_vertex_index[i] : -1;
    if (k >= 0 && size_t(k) < pts.size()) {
      verts.push_back(pts[size_t(k)]);
    } else {
      const btVector3& v = hc.vertices[i];
      verts.emplace_back(v.x(), v.y(), v.z());
    }
  }
  if (!planes) return true;
  planes->clear();
  for (int f = 0; f < hc.faces.size(); ++f) {
    // Newell's normal over the face's loop: robust for faces with many points.
    const btConvexHullComputer::Edge* first = &hc.edges[hc.faces[f]];
    const btConvexHullComputer::Edge* e = first;
    glm::vec3 n(0.0f), c(0.0f);
    int k = 0;
    do {
      glm::vec3 a = verts[size_t(e->getSourceVertex())], b = verts[size_t(e->getTargetVertex())];
      n += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
      c += a;
      ++k;
      e = e->getNextEdgeOfFace();
    } while (e != first && k < 1024);
    float len = glm::length(n);
    if (len < 1e-12f) continue;
    n /= len;
    c /= float(k);
    planes->push_back({n, glm::dot(n, c)});
  }
  // The loop runs clockwise or counter-clockwise depending on the library's convention:
  // turn every plane so the hull's centre lies behind it.
  glm::vec3 centre(0.0f);
  for (const glm::vec3& v : verts) centre += v;
  centre /= float(verts.size());
  for (Plane& p : *planes)
    if (glm::dot(p.n, centre) > p.d) {
      p.n = -p.n;
      p.d = -p.d;
    }
  return true;
}

// Reduced hulls by their exact input: the same mesh at the same scale comes back at
// every load of its level, and a reduction costs ~0.5 ms. A pure function of its
// input, so a level plays the same whatever was loaded before.
struct CachedHull {
  std::vector<glm::vec3> input, output;
  size_t maxPoints;
  float dropped;
};
constexpr size_t kCachedHulls = 16;

std::mutex cacheMutex;
std::vector<CachedHull> cache;  // oldest first

float reduceHullUncached(std::vector<glm::vec3>& points, size_t maxPoints);

}  // namespace

float reduceHull(std::vector<glm::vec3>& points, size_t maxPoints) {
  maxPoints = std::max<size_t>(maxPoints, 4);
  if (points.size() <= maxPoints) return reduceHullUncached(points, maxPoints);
  {
    std::lock_guard lock(cacheMutex);
    for (const CachedHull& c : cache)
      if (c.maxPoints == maxPoints && c.input.size() == points.size() &&
          std::memcmp(c.input.data(), points.data(), points.size() * sizeof(glm::vec3)) == 0) {
        points = c.output;
        return c.dropped;
      }
  }
  CachedHull c{points, {}, maxPoints, 0.0f};
  c.dropped = reduceHullUncached(points, maxPoints);
  c.output = points;
  std::lock_guard lock(cacheMutex);
  if (cache.size() == kCachedHulls) cache.erase(cache.begin());
  cache.push_back(std::move(c));
  return cache.back().dropped;
}

namespace {

float reduceHullUncached(std::vector<glm::vec3>& points, size_t maxPoints) {
  if (points.size() < 4) return 0.0f;
  std::vector<glm::vec3> exact;
  if (!hullOf(points, exact, nullptr)) return 0.0f;
  if (exact.size() <= maxPoints) {
    points = std::move(exact);
    return 0.0f;
  }

  glm::vec3 mn(1e30f), mx(-1e30f);
  for (const glm::vec3& p : exact) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  const float tolerance = 1e-5f * glm::length(mx - mn);

  // Seed with the farthest points along the 26 directions of a cube's faces, edges and
  // corners, so a box-like hull starts with its corners.
  std::vector<bool> taken(exact.size(), false);
  std::vector<glm::vec3> kept;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        if (!dx && !dy && !dz) continue;
        const glm::vec3 dir{float(dx), float(dy), float(dz)};
        size_t best = 0;
        float bestDot = -1e30f;
        for (size_t i = 0; i < exact.size(); ++i) {
          float d = glm::dot(dir, exact[i]);
          if (d > bestDot) {
            bestDot = d;
            best = i;
          }
        }
        if (!taken[best] && kept.size() < maxPoints) {
          taken[best] = true;
          kept.push_back(exact[best]);
        }
      }

  std::vector<glm::vec3> verts;
  std::vector<Plane> planes;
  std::vector<std::pair<float, size_t>> farthest;  // per face: distance, point
  float worst = 0.0f;
  for (size_t round = 0; round < maxPoints; ++round) {
    if (kept.size() < 4 || !hullOf(kept, verts, &planes)) break;
    farthest.assign(planes.size(), {0.0f, SIZE_MAX});
    worst = 0.0f;
    for (size_t i = 0; i < exact.size(); ++i) {
      if (taken[i]) continue;
      float out = -1e30f;
      size_t face = 0;
      for (size_t f = 0; f < planes.size(); ++f) {
        float d = glm::dot(planes[f].n, exact[i]) - planes[f].d;
        if (d > out) {
          out = d;
          face = f;
        }
      }
      worst = std::max(worst, out);
      if (out > tolerance && out > farthest[face].first) farthest[face] = {out, i};
    }
    if (kept.size() >= maxPoints || worst <= tolerance) break;
    std::sort(farthest.begin(), farthest.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    bool added = false;
    size_t batch = 0;
    for (const auto& [dist, i] : farthest) {
      if (i == SIZE_MAX || kept.size() >= maxPoints || batch++ >= kBatch) break;
      if (taken[i]) continue;
      taken[i] = true;
      kept.push_back(exact[i]);
      added = true;
    }
    if (!added) break;
  }
  points = std::move(kept);
  return std::max(worst, 0.0f);
}

}  // namespace

}  // namespace rf::physics_detail
