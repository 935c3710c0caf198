/*
 * Checks the generated meshes and the library that hands them out by name. The first test walks a
 * table of built-in shapes for size, index range, winding and normals, the second measures the
 * rounding of a box, and the last adds a mesh to the library and watches its generation counter.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"

namespace {

struct MeshCase {
  const char* name;
  glm::vec3 size;  // expected bounds size
};

// Sizes follow the usual primitive conventions, so scene files can scale them.
const MeshCase kBuiltins[] = {
    {"box", {1, 1, 1}},         {"cube", {1, 1, 1}},     {"sphere", {1, 1, 1}},     {"capsule", {1, 2, 1}},
    {"cylinder", {1, 2, 1}},    {"plane", {10, 0, 10}},  {"quad", {1, 1, 0}},       {"cone", {1, 1, 1}},
    {"sawDisc", {1, 1, 0.11f}}, {"torus", {1, 0.2f, 1}}, {"roundedBox", {1, 1, 1}}, {"chunk", {1, 1, 1}},
};

TEST(Meshes, BuiltinsHaveTheirSizesAndOutwardFacingTriangles) {
  for (const MeshCase& c : kBuiltins) {
    const rf::Mesh* m = rf::MeshLibrary::find(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    glm::vec3 size = m->bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 0.02f) << c.name;
    EXPECT_NEAR(size.y, c.size.y, 0.02f) << c.name;
    EXPECT_NEAR(size.z, c.size.z, 0.02f) << c.name;
    const auto& v = m->vertices();
    const auto& idx = m->indices();
    ASSERT_EQ(idx.size() % 3, 0u) << c.name;
    int inward = 0, degenerate = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
      // Fatal on purpose: the next line indexes the vertices with these values, so a bad index
      // must stop the test first.
      ASSERT_LT(std::max({idx[i], idx[i + 1], idx[i + 2]}), v.size()) << c.name;
      const auto &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
      glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
      // The cross product of a collapsed triangle has no usable direction, so it is counted apart
      // and not judged for winding.
      if (glm::length(n) < 1e-6f) {  // pole rows: zero-area triangles
        ++degenerate;
        continue;
      }
      // Counter-clockwise from outside: the face normal agrees with the vertex normals.
      if (glm::dot(n, a.normal + b.normal + d.normal) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name << ": triangles wound against their normals";
    // Allows up to a tenth of the triangles, rounded down. A 12-triangle box may have 1, a
    // 300-triangle shape 30.
    EXPECT_LT(degenerate, int(idx.size() / 3 / 10) + 1) << c.name;
    for (const auto& vert : v) ASSERT_NEAR(glm::length(vert.normal), 1, 1e-3f) << c.name;
  }
  EXPECT_EQ(rf::MeshLibrary::find("nope"), nullptr);
}

TEST(Meshes, RoundedBoxStaysInsideItsBoxAndTouchesEveryFace) {
  auto m = rf::meshgen::roundedBox({2, 1, 0.5f}, 0.2f);
  glm::vec3 lo = m->bounds().min, hi = m->bounds().max;
  EXPECT_NEAR(hi.x - lo.x, 2, 1e-4f);
  EXPECT_NEAR(hi.y - lo.y, 1, 1e-4f);
  EXPECT_NEAR(hi.z - lo.z, 0.5f, 1e-4f);
  // Corners are cut: no vertex sits at a sharp corner of the box.
  for (const auto& v : m->vertices()) {
    // Measures from an inner box shrunk by the radius, here with half sizes 0.8, 0.3 and 0.05. A
    // rounded surface stays within 0.2 of it, while a sharp corner would give (0.2, 0.2, 0.2), a
    // length of 0.35.
    glm::vec3 d = glm::abs(v.position) - glm::vec3(1, 0.5f, 0.25f) + 0.2f;
    EXPECT_LE(glm::length(glm::max(d, glm::vec3(0))), 0.2f + 1e-4f);
  }
}

TEST(Meshes, ReplacingALibraryMeshBumpsTheGeneration) {
  // Read before the add, since the test compares against the old count. It asks for an increase
  // and not for a fixed step.
  uint32_t g = rf::MeshLibrary::generation();
  const rf::Mesh* m = rf::MeshLibrary::add("testThing", rf::meshgen::box({2, 2, 2}, "testThing"));
  EXPECT_EQ(rf::MeshLibrary::find("testThing"), m);
  EXPECT_GT(rf::MeshLibrary::generation(), g);
}

}  // namespace
