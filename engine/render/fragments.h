#pragma once
// Exploding meshes: a mesh is cut into small pieces (its triangles grouped by a grid over
// its bounds) that fly apart, tumble, bounce on a ground plane and fade out. Motion is
// integrated here (gravity, a flat ground at groundHeight), not by the physics world, so
// debris never disturbs the game's bodies.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"

namespace rf {

struct FragmentSettings {
  int pieces = 16;        // about this many pieces (the grid rounds it)
  float speed = 4;        // outward speed, units per second
  float upward = 2;       // extra upward speed
  float spin = 540;       // degrees per second, random axis
  float lifetime = 2.5f;  // seconds until a piece is gone
  float fadeTime = 0.8f;  // seconds of fading (and shrinking) at the end
  float gravity = 9.81f;
  float groundHeight = 0;  // world y of the ground plane
  bool ground = true;      // false: pieces fall forever
  float bounciness = 0.35f;
  float friction = 0.5f;  // share of sideways speed lost per bounce
};

class FragmentSet {
 public:
  // Cuts `mesh` as placed by `world` (scale baked in) and launches the pieces away from
  // `origin` (world), adding `velocity`. The material is copied.
  void explode(const Mesh& mesh, const glm::mat4& world, const Material& material, const glm::vec3& origin,
               const FragmentSettings& settings, const glm::vec3& velocity = glm::vec3(0), uint32_t seed = 1);
  void step(float dt);
  bool alive() const { return !pieces_.empty(); }
  size_t pieceCount() const { return pieces_.size(); }
  void clear() {
    pieces_.clear();
    vertices_.clear();
  }

  // Appends the pieces' triangles in world space and one range for them.
  void collect(RenderFrame& frame, uint32_t layer) const;

  struct Piece {
    glm::vec3 position{0};  // world centre
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 velocity{0};
    glm::vec3 angularVelocity{0};  // radians per second
    float age = 0;
    float radius = 0;
    uint32_t first = 0, count = 0;  // into the piece-local vertex list
  };
  const std::vector<Piece>& pieces() const { return pieces_; }
  const Material& material() const { return material_; }

 private:
  std::vector<MeshVertex> vertices_;  // piece-local, three per triangle
  std::vector<Piece> pieces_;
  Material material_;
  FragmentSettings settings_;
};

}  // namespace rf
