/*
 * Breaks a mesh into flying pieces and keeps them moving until they expire. explode() bakes the
 * triangles into world space, bins them by centroid into a grid and stores each filled cell as a
 * Piece whose vertices are relative to its centre. step() moves and turns the pieces and drops
 * expired ones, and collect() writes the survivors back to world space for a frame. Pieces index
 * into one shared vertex list, so the two are filled and cleared together.
 */
#include "engine/render/fragments.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>

namespace rf {
namespace {

struct Rng {
  uint32_t s;
  float next() {
    // A xorshift step, which would stay at 0 forever from a zero state. The top 24 bits fit a
    // float exactly, so the result is at least 0 and below 1.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s >> 8) * (1.0f / 16777216.0f);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
  glm::vec3 unit() {
    float z = next() * 2 - 1, a = next() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
  }
};

}  // namespace

void FragmentSet::explode(const Mesh& mesh, const glm::mat4& world, const Material& material,
                          const glm::vec3& origin, const FragmentSettings& settings,
                          const glm::vec3& velocity, uint32_t seed) {
  clear();
  material_ = material;
  settings_ = settings;
  const auto& verts = mesh.vertices();
  const auto& idx = mesh.indices();
  if (idx.size() < 3) return;

  // World-space triangles and their bounds.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
  // Box-mapped patterns are baked into the pieces' uvs so they stay on the pieces.
  const bool bakeBox = material_.uvMode == UvMode::Box;
  const glm::vec3 scale(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                        glm::length(glm::vec3(world[2])));
  material_.uvMode = UvMode::Mesh;
  std::vector<MeshVertex> tri(idx.size());
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < idx.size(); ++i) {
    MeshVertex v = verts[idx[i]];
    // Normals follow a stretched surface by dividing by the scale; the floor avoids a division by
    // zero on a flattened axis.
    if (bakeBox) v.uv = boxUv(v.position * scale, v.normal / glm::max(scale, glm::vec3(1e-6f)));
    v.position = glm::vec3(world * glm::vec4(v.position, 1));
    v.normal = glm::normalize(normalMatrix * v.normal);
    tri[i] = v;
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // Grid cells roughly cubic, about `pieces` of them.
  glm::vec3 size = glm::max(hi - lo, glm::vec3(1e-4f));
  float volume = size.x * size.y * size.z;
  float cell = std::cbrt(volume / float(std::max(settings.pieces, 1)));
  // A 2x2x2 box with 16 pieces has cells of cbrt(8 / 16) = 0.79, so 2 / 0.79 = 2.52 rounds to 3
  // per axis: at most 27 pieces, less the empty cells. The cap of 8 per axis bounds the count at
  // 512.
  glm::ivec3 n =
      glm::clamp(glm::ivec3(glm::round(size / std::max(cell, 1e-4f))), glm::ivec3(1), glm::ivec3(8));
  std::vector<std::vector<uint32_t>> cells(size_t(n.x * n.y * n.z));
  for (uint32_t t = 0; t + 2 < tri.size(); t += 3) {
    glm::vec3 c = (tri[t].position + tri[t + 1].position + tri[t + 2].position) / 3.0f;
    // A centroid on the upper bound would index cell n, hence the clamp to n - 1.
    glm::ivec3 g = glm::clamp(glm::ivec3((c - lo) / size * glm::vec3(n)), glm::ivec3(0), n - 1);
    cells[size_t((g.z * n.y + g.y) * n.x + g.x)].push_back(t);
  }

  // The low bit is forced on so that the generator never starts from 0.
  Rng rng{seed * 2654435761u | 1u};
  vertices_.reserve(tri.size());
  for (auto& c : cells) {
    if (c.empty()) continue;
    glm::vec3 centre(0);
    for (uint32_t t : c)
      for (int k = 0; k < 3; ++k) centre += tri[t + k].position;
    centre /= float(c.size() * 3);
    Piece p;
    p.position = centre;
    p.first = uint32_t(vertices_.size());
    for (uint32_t t : c)
      for (int k = 0; k < 3; ++k) {
        MeshVertex v = tri[t + k];
        v.position -= centre;
        p.radius = std::max(p.radius, glm::length(v.position));
        vertices_.push_back(v);
      }
    p.count = uint32_t(vertices_.size()) - p.first;
    glm::vec3 out = centre - origin;
    float len = glm::length(out);
    // A piece centred on the origin has no outward direction, so it gets a random one.
    glm::vec3 dir = len > 1e-4f ? out / len : rng.unit();
    dir = glm::normalize(dir + rng.unit() * 0.35f);
    p.velocity = velocity + dir * settings.speed * rng.range(0.6f, 1.25f) +
                 glm::vec3(0, settings.upward * rng.range(0.5f, 1.0f), 0);
    p.angularVelocity = rng.unit() * glm::radians(settings.spin) * rng.range(0.4f, 1.0f);
    pieces_.push_back(p);
  }
}

void FragmentSet::step(float dt) {
  if (dt <= 0 || pieces_.empty()) return;
  size_t w = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece p = pieces_[i];
    p.age += dt;
    if (p.age >= settings_.lifetime) continue;
    p.velocity.y -= settings_.gravity * dt;
    p.position += p.velocity * dt;
    float angle = glm::length(p.angularVelocity) * dt;
    // A zero spin has no axis to normalize. The turn is multiplied on the left, so the spin axis
    // stays fixed in world space, and the outer normalize removes rounding drift.
    if (angle > 1e-6f)
      p.rotation = glm::normalize(glm::angleAxis(angle, glm::normalize(p.angularVelocity)) * p.rotation);
    if (settings_.ground) {
      // Lowest point of the piece as it is turned now.
      float lowest = 1e30f;
      glm::mat3 r = glm::mat3_cast(p.rotation);
      for (uint32_t k = p.first; k < p.first + p.count; ++k)
        lowest = std::min(lowest, (r * vertices_[k].position).y);
      float bottom = p.position.y + lowest;
      if (bottom < settings_.groundHeight) {
        p.position.y += settings_.groundHeight - bottom;
        if (p.velocity.y < 0) {
          // Landing at 0.8 with bounciness 0.35 gives 0.28, under the 0.3 limit, so the bouncing
          // ends there.
          p.velocity.y = -p.velocity.y * settings_.bounciness;
          if (p.velocity.y < 0.3f) p.velocity.y = 0;  // settle instead of buzzing
          p.velocity.x *= 1 - settings_.friction;
          p.velocity.z *= 1 - settings_.friction;
          p.angularVelocity *= 0.6f;
        }
      }
    }
    pieces_[w++] = p;
  }
  // vertices_ is not compacted, so first and count of the surviving pieces stay valid.
  pieces_.resize(w);
}

void FragmentSet::collect(RenderFrame& frame, uint32_t layer) const {
  if (pieces_.empty()) return;
  WorldTriangleRange range;
  // The range points at this set's own material, so the set must stay alive and in place while the
  // frame is in use.
  range.material = &material_;
  range.first = uint32_t(frame.worldVertices.size());
  range.layer = layer;
  for (const Piece& p : pieces_) {
    // With lifetime 2.5 and fadeTime 0.8, age 2.1 gives fade 0.5 and shrink 0.7.
    float fade = settings_.fadeTime > 0
                     ? std::clamp((settings_.lifetime - p.age) / settings_.fadeTime, 0.0f, 1.0f)
                     : 1.0f;
    float shrink = 0.4f + 0.6f * fade;
    glm::mat3 r = glm::mat3_cast(p.rotation);
    for (uint32_t k = p.first; k < p.first + p.count; ++k) {
      MeshVertex v = vertices_[k];
      v.position = p.position + r * (v.position * shrink);
      v.normal = r * v.normal;
      v.color.w *= fade;
      frame.worldVertices.push_back(v);
    }
  }
  range.count = uint32_t(frame.worldVertices.size()) - range.first;
  range.castShadows = true;
  frame.worldRanges.push_back(range);
}

}  // namespace rf
