// Cutting a collider's hull down: the kept points come from the input, stay within the
// budget, and the dropped ones lie close outside the kept hull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/internal/hull_reduce.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_gen.h"

namespace {

using glm::vec3;
using rf::physics_detail::reduceHull;

// How far the hull of `all` reaches past the hull of `kept`, over many directions.
float supportGap(const std::vector<vec3>& all, const std::vector<vec3>& kept) {
  float worst = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    // Spread directions over the sphere (a Fibonacci spiral).
    float z = 1.0f - 2.0f * (float(i) + 0.5f) / 2000.0f;
    float r = std::sqrt(1.0f - z * z), phi = float(i) * 2.39996323f;
    vec3 d(r * std::cos(phi), r * std::sin(phi), z);
    float a = -1e30f, b = -1e30f;
    for (const vec3& p : all) a = std::max(a, glm::dot(d, p));
    for (const vec3& p : kept) b = std::max(b, glm::dot(d, p));
    worst = std::max(worst, a - b);
  }
  return worst;
}

std::vector<vec3> meshPoints(const rf::Mesh& m, vec3 scale) {
  std::vector<vec3> pts;
  for (const auto& v : m.vertices()) pts.push_back(v.position * scale);
  return pts;
}

TEST(HullReduce, RoundedMeshesKeepABudgetOfTheirOwnPointsAndTheirShape) {
  struct Case {
    std::unique_ptr<rf::Mesh> mesh;
    vec3 scale;
    float maxGap;  // in the scaled mesh's units
  };
  Case cases[] = {
      {rf::meshgen::roundedBox(), vec3(1.9f, 0.12f, 1.6f), 0.005f},  // a flat plinth
      {rf::meshgen::roundedBox(), vec3(2.4f, 0.5f, 0.7f), 0.01f},    // a bench
      {rf::meshgen::roundedBox(), vec3(0.9f), 0.01f},
  };
  for (Case& c : cases) {
    std::vector<vec3> all = meshPoints(*c.mesh, c.scale);
    std::vector<vec3> kept = all;
    float dropped = reduceHull(kept);
    EXPECT_LE(kept.size(), rf::physics_detail::kMaxHullPoints);
    EXPECT_GE(kept.size(), 8u);
    for (const vec3& p : kept) EXPECT_NE(std::find(all.begin(), all.end(), p), all.end());
    float gap = supportGap(all, kept);
    EXPECT_LE(gap, c.maxGap) << "scale " << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    EXPECT_LE(gap, dropped + 1e-5f);  // the reported distance bounds what was lost
    // The same mesh again (the next load of its level) gets the same hull back.
    std::vector<vec3> again = all;
    EXPECT_EQ(reduceHull(again), dropped);
    EXPECT_EQ(again, kept);
  }
}

TEST(HullReduce, SmallHullsKeepExactlyTheirVertices) {
  // A box's corners with points inside and on its faces: only the corners stay.
  std::vector<vec3> pts;
  for (int i = 0; i < 8; ++i) pts.emplace_back((i & 1) ? 1 : -1, (i & 2) ? 2 : -2, (i & 4) ? 0.5f : -0.5f);
  std::vector<vec3> corners = pts;
  for (int i = 0; i < 30; ++i) pts.emplace_back(0.03f * float(i) - 0.5f, 0.1f * float(i % 7) - 0.3f, 0.0f);
  pts.emplace_back(1.0f, 0.0f, 0.0f);
  float dropped = reduceHull(pts);
  EXPECT_EQ(dropped, 0.0f);
  ASSERT_EQ(pts.size(), 8u);
  for (const vec3& c : corners) EXPECT_NE(std::find(pts.begin(), pts.end(), c), pts.end());

  // Flat or too few points are handed back as they came.
  std::vector<vec3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}};
  std::vector<vec3> copy = flat;
  reduceHull(flat);
  EXPECT_EQ(flat, copy);
}

}  // namespace
