/*
 * Builds procedural meshes centred on the origin. Each generator fills a local Builder with
 * vertices and indices, and done() moves both into a new Mesh. Most surfaces are parameter grids:
 * a lambda turns (s, t) into a position and normal, and grid() joins neighbouring points with
 * triangles. All shapes must wind counter-clockwise seen from outside, so where the s and t
 * directions cross inward, the code flips the grid or negates an axis. Vertices are repeated
 * wherever normals or uv break, as at cap edges and wrap-around seams.
 */
#include "engine/render/mesh_gen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace rf::meshgen {
namespace {

constexpr float kPi = glm::pi<float>();

struct Builder {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;
  uint32_t add(glm::vec3 p, glm::vec3 n, glm::vec2 uv, glm::vec4 c = glm::vec4(1)) {
    v.push_back({p, n, uv, c});
    return uint32_t(v.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) { i.insert(i.end(), {a, b, c}); }
  // Quad a b c d counter-clockwise seen from outside.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  std::unique_ptr<Mesh> done(const std::string& name) {
    // Moves the arrays out, which leaves the builder without its geometry, so this has to be the
    // last call on it.
    return std::make_unique<Mesh>(name, std::move(v), std::move(i));
  }
  // Grid of (cols+1) x (rows+1) vertices from f(s, t) with s, t in 0..1; rows along t.
  // f gives position and normal; the winding assumes (ds x dt) points outward.
  template <class F>
  void grid(int cols, int rows, F f, glm::vec4 color = glm::vec4(1), bool flip = false) {
    // Offsets the new indices past the vertices already present, so several grids and discs can
    // share one builder.
    uint32_t base = uint32_t(v.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        // Both ends are included, so on a closed shape the columns s = 0 and s = 1 coincide but
        // keep separate uv values.
        float s = float(c) / cols, t = float(r) / rows;
        glm::vec3 p, n;
        f(s, t, p, n);
        add(p, n, {s, t}, color);
      }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // With cols = 2 and base = 0, the first cell has a = 0, b = 1, d = 3, e = 4 and becomes
        // the quad 0, 1, 4, 3.
        uint32_t a = base + r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
        if (flip)
          quad(a, d, e, b);
        else
          quad(a, b, e, d);
      }
  }
  // Flat disc facing n (unit axis), centred at c.
  void disc(glm::vec3 c, glm::vec3 n, glm::vec3 ax, glm::vec3 ay, float r, int seg,
            glm::vec4 color = glm::vec4(1)) {
    uint32_t centre = add(c, n, {0.5f, 0.5f}, color);
    uint32_t first = uint32_t(v.size());
    // One extra rim vertex repeats the first, so the last triangle can use first + k + 1 without
    // wrapping the index.
    for (int k = 0; k <= seg; ++k) {
      float a = 2 * kPi * k / seg;
      glm::vec2 d(std::cos(a), std::sin(a));
      add(c + (ax * d.x + ay * d.y) * r, n, glm::vec2(0.5f) + d * 0.5f, color);
    }
    // Orient so the winding agrees with n.
    bool ccw = glm::dot(glm::cross(ax, ay), n) > 0;
    for (int k = 0; k < seg; ++k) {
      if (ccw)
        tri(centre, first + k, first + k + 1);
      else
        tri(centre, first + k + 1, first + k);
    }
  }
};

}  // namespace

std::unique_ptr<Mesh> box(glm::vec3 size, const std::string& name) {
  Builder b;
  glm::vec3 h = size * 0.5f;
  // Each face: normal, then two tangent axes u, v with u x v = normal.
  const glm::vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (auto& f : faces) {
    glm::vec3 n = f[0], u = f[1], w = f[2];
    // grid() needs u x w to point along n. For the +x face (0,0,1) x (0,1,0) gives (-1,0,0), so u
    // becomes (0,0,-1).
    if (glm::dot(glm::cross(u, w), n) < 0) u = -u;
    b.grid(1, 1, [&](float s, float t, glm::vec3& p, glm::vec3& nn) {
      // The product with h is per component: for size (2, 4, 6) the +x face starts at (1, -1, 1) *
      // (1, 2, 3) = (1, -2, 3).
      p = (n + u * (s * 2 - 1) + w * (t * 2 - 1)) * h;
      nn = n;
    });
  }
  return b.done(name);
}

std::unique_ptr<Mesh> sphere(float radius, int segments, int rings, const std::string& name) {
  Builder b;
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  b.grid(segments, rings, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
    // phi runs once around y starting at +z; theta climbs from -90 to 90 degrees, so the first and
    // last rows each collapse into a pole.
    float phi = s * 2 * kPi, theta = (t - 0.5f) * kPi;
    n = {std::cos(theta) * std::sin(phi), std::sin(theta), std::cos(theta) * std::cos(phi)};
    p = n * radius;
  });
  return b.done(name);
}

std::unique_ptr<Mesh> capsule(float radius, float height, int segments, const std::string& name) {
  Builder b;
  segments = std::max(segments, 3);
  // height includes both caps. When it is below twice the radius the straight part vanishes and
  // the result is a sphere of the given radius.
  float half = std::max(height * 0.5f - radius, 0.0f);
  int capRings = std::max(segments / 4, 2);
  int rows = capRings * 2 + 1;
  // One grid: rows 0..capRings-1 lower cap, one straight band, upper cap.
  b.grid(segments, rows, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
    float phi = s * 2 * kPi;
    // Recovers the whole row number from t; rounding matters because t * rows can land just below
    // the integer.
    int row = int(std::lround(t * rows));
    float theta, yoff;
    // The equator appears twice, once per cap, and the band lies between the copies. With 16
    // segments capRings is 4 and rows is 9: row 4 is the equator at -half, row 5 the equator at
    // +half, and row 9 the top pole.
    if (row <= capRings) {
      theta = -kPi * 0.5f + (kPi * 0.5f) * row / capRings;
      yoff = -half;
    } else {
      theta = (kPi * 0.5f) * (row - capRings - 1) / capRings;
      yoff = half;
    }
    n = {std::cos(theta) * std::sin(phi), std::sin(theta), std::cos(theta) * std::cos(phi)};
    p = n * radius + glm::vec3(0, yoff, 0);
  });
  return b.done(name);
}

std::unique_ptr<Mesh> cylinder(float radius, float height, int segments, const std::string& name) {
  Builder b;
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  b.grid(segments, 1, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
    float phi = s * 2 * kPi;
    n = {std::sin(phi), 0, std::cos(phi)};
    p = n * radius + glm::vec3(0, (t * 2 - 1) * h, 0);
  });
  // The caps bring their own rim vertices with vertical normals, which keeps the edge sharp
  // against the smooth side.
  b.disc({0, h, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, radius, segments);
  b.disc({0, -h, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, radius, segments);
  return b.done(name);
}

std::unique_ptr<Mesh> plane(float width, float depth, int subdivisions, const std::string& name) {
  Builder b;
  subdivisions = std::max(subdivisions, 1);
  // Here s runs along x and t along z, and x cross z is -y, so the grid is flipped to face up.
  b.grid(
      subdivisions, subdivisions,
      [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        p = {(s - 0.5f) * width, 0, (t - 0.5f) * depth};
        n = {0, 1, 0};
      },
      glm::vec4(1), true);
  return b.done(name);
}

std::unique_ptr<Mesh> quad(const std::string& name) {
  Builder b;
  // The face looks toward -z while x cross y is +z, hence the flip.
  b.grid(
      1, 1,
      [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        p = {s - 0.5f, t - 0.5f, 0};
        n = {0, 0, -1};
      },
      glm::vec4(1), true);
  return b.done(name);
}

std::unique_ptr<Mesh> cone(float radius, float height, int segments, const std::string& name) {
  Builder b;
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  // The side normal leans up by radius / height: radius 1 and height 2 give 0.5. The lower limit
  // avoids dividing by zero for a flat cone.
  float slope = radius / std::max(height, 1e-6f);
  // Side: one vertex ring at the base and one at the tip per segment, for smooth normals.
  uint32_t base = uint32_t(b.v.size());
  for (int k = 0; k <= segments; ++k) {
    float phi = 2 * kPi * k / segments;
    glm::vec3 d(std::sin(phi), 0, std::cos(phi));
    glm::vec3 n = glm::normalize(d + glm::vec3(0, slope, 0));
    // The tip has no single normal, so each segment gets its own tip vertex whose normal and u sit
    // halfway between its two base vertices.
    float mid = 2 * kPi * (k + 0.5f) / segments;
    glm::vec3 nt = glm::normalize(glm::vec3(std::sin(mid), slope, std::cos(mid)));
    b.add(d * radius + glm::vec3(0, -h, 0), n, {float(k) / segments, 0});
    b.add({0, h, 0}, nt, {(k + 0.5f) / segments, 1});
  }
  // Base and tip vertices alternate, so even offsets are base and odd ones tip; segment 0 is the
  // triangle 0, 2, 1. The repeated closing pair lets the last segment reach 2 * k + 2.
  for (int k = 0; k < segments; ++k) b.tri(base + 2 * k, base + 2 * k + 2, base + 2 * k + 1);
  b.disc({0, -h, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, radius, segments);
  return b.done(name);
}

std::unique_ptr<Mesh> toothedDisc(float radius, float thickness, int teeth, float toothDepth,
                                  const std::string& name) {
  Builder b;
  teeth = std::max(teeth, 3);
  // Limiting the depth to half the radius keeps the tooth roots well away from the centre.
  toothDepth = std::clamp(toothDepth, 0.0f, radius * 0.5f);
  float hz = thickness * 0.5f;
  float inner = radius - toothDepth;
  // Outline: per tooth a root point and a tip point leaning forward (a ripping saw).
  std::vector<glm::vec2> outline;
  for (int k = 0; k < teeth; ++k) {
    float a0 = 2 * kPi * k / teeth;
    // The tip sits at 80 percent of the tooth: with 10 teeth the roots are at 0 and 36 degrees and
    // the tip at 28.8, giving a long rise and a steep drop.
    float a1 = 2 * kPi * (k + 0.8f) / teeth;
    outline.push_back(glm::vec2(std::cos(a0), std::sin(a0)) * inner);
    outline.push_back(glm::vec2(std::cos(a1), std::sin(a1)) * radius);
  }
  const int n = int(outline.size());
  const glm::vec4 steel(1), rim(0.82f, 0.84f, 0.88f, 1);
  // Two faces (fans from the centre), vertex colour brightens toward the teeth.
  for (int side = 0; side < 2; ++side) {
    float z = side == 0 ? -hz : hz;
    glm::vec3 nrm(0, 0, side == 0 ? -1.0f : 1.0f);
    uint32_t c = b.add({0, 0, z}, nrm, {0.5f, 0.5f}, steel);
    uint32_t first = uint32_t(b.v.size());
    for (int k = 0; k < n; ++k) {
      glm::vec2 p = outline[k];
      // Dividing by the diameter puts the tips on the edge of the 0..1 uv circle. Odd outline
      // points are the tips and get the rim colour.
      b.add({p, z}, nrm, glm::vec2(0.5f) + p / (2 * radius), (k % 2) ? rim : steel);
    }
    for (int k = 0; k < n; ++k) {
      uint32_t a = first + k, d = first + (k + 1) % n;
      // The outline runs counter-clockwise seen from +z, so the -z face needs the reverse order.
      if (side == 1)
        b.tri(c, a, d);
      else
        b.tri(c, d, a);
    }
  }
  // Rim: a flat-shaded quad per outline edge.
  for (int k = 0; k < n; ++k) {
    glm::vec2 p0 = outline[k], p1 = outline[(k + 1) % n];
    glm::vec2 e = p1 - p0;
    // Turns the edge a quarter turn clockwise, which is outward here: from (1, 0) to (0, 1) the
    // edge (-1, 1) gives (1, 1).
    glm::vec3 nrm = glm::normalize(glm::vec3(e.y, -e.x, 0));
    uint32_t a = b.add({p0, -hz}, nrm, {0, 0}, rim), bb = b.add({p1, -hz}, nrm, {1, 0}, rim);
    uint32_t cc = b.add({p1, hz}, nrm, {1, 1}, rim), d = b.add({p0, hz}, nrm, {0, 1}, rim);
    // Outline runs counter-clockwise around z, so (p1-p0) x z points outward.
    b.quad(a, bb, cc, d);
  }
  // Hub: a short dark cylinder through the middle.
  const glm::vec4 hub(0.25f, 0.26f, 0.28f, 1);
  // The half length is 2.2 times that of the disc, so the hub sticks out on both sides: thickness
  // 0.1 gives 0.11 against 0.05.
  float hr = radius * 0.18f, hh = hz * 2.2f;
  b.grid(
      16, 1,
      [&](float s, float t, glm::vec3& p, glm::vec3& nn) {
        float phi = s * 2 * kPi;
        nn = {std::cos(phi), std::sin(phi), 0};
        p = nn * hr + glm::vec3(0, 0, (t * 2 - 1) * hh);
      },
      hub);
  b.disc({0, 0, hh}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, hr, 16, hub);
  b.disc({0, 0, -hh}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, hr, 16, hub);
  return b.done(name);
}

std::unique_ptr<Mesh> torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments,
                            const std::string& name) {
  Builder b;
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  b.grid(majorSegments, minorSegments, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
    float phi = s * 2 * kPi, theta = t * 2 * kPi;
    glm::vec3 radial(std::sin(phi), 0, std::cos(phi));
    // theta circles the tube: 0 faces away from the axis and half a turn faces it. Radii 1 and
    // 0.25 give distances of 1.25 and 0.75 from the y axis.
    n = radial * std::cos(theta) + glm::vec3(0, std::sin(theta), 0);
    p = radial * majorRadius + n * minorRadius;
  });
  return b.done(name);
}

std::unique_ptr<Mesh> roundedBox(glm::vec3 size, float radius, int segments, const std::string& name) {
  Builder b;
  glm::vec3 h = size * 0.5f;
  // A radius beyond the smallest half size would turn the inner box inside out.
  radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  glm::vec3 inner = h - glm::vec3(radius);
  // Each face of a finely split cube; points are pulled onto the rounded surface by
  // clamping into the inner box and pushing out by the radius.
  int n = std::max(segments, 1) * 2 + 1;
  const glm::vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (auto& f : faces) {
    glm::vec3 fn = f[0], u = f[1], w = f[2];
    if (glm::dot(glm::cross(u, w), fn) < 0) u = -u;
    b.grid(n, n, [&](float s, float t, glm::vec3& p, glm::vec3& nn) {
      // Spread grid lines so the rounded band gets most of them.
      auto spread = [&](float x, float halfSize) {
        float e = x * 2 - 1;  // -1..1
        float flat = halfSize - radius;
        // Share of the grid given to each rounded band. With segments = 4, n is 9: four cells per
        // band and a single cell across the flat middle.
        float k = float(segments) / n;
        float a = std::fabs(e);
        float sgn = e < 0 ? -1.0f : 1.0f;
        // Two linear pieces that meet at flat: the inner one covers 0..flat, the outer one
        // flat..halfSize, so the face edge lands exactly on halfSize.
        float off = a < 1 - 2 * k ? a / (1 - 2 * k) * flat : flat + (a - (1 - 2 * k)) / (2 * k) * radius;
        return sgn * std::min(off, halfSize);
      };
      glm::vec3 q = fn * glm::dot(glm::abs(fn), h) + u * spread(s, glm::dot(glm::abs(u), h)) +
                    w * spread(t, glm::dot(glm::abs(w), h));
      // With half size 1 and radius 0.2, q = (1, 1, 0) clamps to (0.8, 0.8, 0); the offset (0.2,
      // 0.2, 0) is normalised and scaled to 0.2, giving about (0.941, 0.941, 0). Neighbouring
      // faces compute the same edge points and normals, so the shading runs on smoothly.
      glm::vec3 c = glm::clamp(q, -inner, inner);
      glm::vec3 d = q - c;
      float len = glm::length(d);
      // When q lies in the inner box there is no offset to normalise, so the face normal is used.
      nn = len > 1e-6f ? d / len : fn;
      p = c + nn * radius;
      if (radius <= 0) {
        p = q;
        nn = fn;
      }
    });
  }
  return b.done(name);
}

}  // namespace rf::meshgen
