#pragma once
// Everything the renderer draws in one frame, gathered by the render system from the
// scene. The lists are cleared, not freed, between frames so steady frames allocate
// nothing. Pointers (meshes, materials) must stay alive until render() returns.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/camera_math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace rf {

struct Background {
  bool skyGradient = true;
  glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1};  // used when skyGradient is false
  glm::vec3 skyTop{0.36f, 0.56f, 0.82f};
  glm::vec3 skyHorizon{0.86f, 0.90f, 0.94f};
  glm::vec3 skyBottom{0.62f, 0.64f, 0.68f};
};

struct ViewDesc {
  CameraView camera;
  Background background;
  bool clearColor = true;  // false: draw over what earlier views left (overlay cameras)
  bool clearDepth = true;
  uint32_t cullingMask = ~0u;  // layers this view draws
};

struct LightDesc {
  bool enabled = false;
  glm::vec3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels, world space
  glm::vec3 color{1.0f, 0.96f, 0.9f};      // sRGB
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.8f;  // 0 = no darkening, 1 = full
  float shadowSoftness = 1.5f;  // filter radius in shadow-map texels
  float shadowDistance = 30;    // metres from the camera covered by the shadow map
};

struct AmbientDesc {
  glm::vec3 sky{0.62f, 0.70f, 0.82f};     // light from above, sRGB
  glm::vec3 ground{0.36f, 0.33f, 0.30f};  // light from below
  float intensity = 0.8f;
  float fogDensity = 0.012f;  // fades far objects toward the horizon colour
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  glm::mat4 model{1};
  uint32_t layer = 0;
  bool castShadows = true;
  bool receiveShadows = true;  // and the material's flag
};

struct LineItem {
  glm::vec3 a{0}, b{0};
  float widthA = 0.05f, widthB = 0.05f;  // world units
  glm::vec4 colorA{1}, colorB{1};        // sRGB straight alpha, drawn unlit
  uint32_t layer = 0;
};

// One camera-facing particle. Premultiplied-style blend: additive = 1 adds light
// (sparks, glow), additive = 0 covers (smoke, debris).
enum class ParticleShape : int { SoftDisc = 0, Disc = 1, Square = 2, Spark = 3 };

struct ParticleItem {
  glm::vec3 position{0};
  float size = 0.1f;      // world units, full width
  glm::vec4 color{1};     // sRGB straight alpha
  float rotation = 0;     // radians, around the view axis (sparks follow velocity)
  glm::vec3 velocity{0};  // world units per second
  ParticleShape shape = ParticleShape::SoftDisc;
  float additive = 0;
  uint32_t layer = 0;
};

// Already-transformed lit triangles (exploded mesh fragments): one range per source
// material, vertices in world space, alpha in the vertex colour.
struct WorldTriangleRange {
  const Material* material = nullptr;
  uint32_t first = 0;  // into RenderFrame::worldVertices
  uint32_t count = 0;  // vertices, a multiple of 3
  uint32_t layer = 0;
  bool castShadows = true;
};

struct RenderFrame {
  std::vector<ViewDesc> views;  // drawn in order; empty = only the overlay on the clear colour
  LightDesc light;
  AmbientDesc ambient;
  static constexpr float kDefaultVignette = 0.35f;
  float vignette = kDefaultVignette;  // darkening at the corners, 0 = off
  float time = 0;                     // seconds, for animated shader effects

  std::vector<DrawItem> draws;
  std::vector<LineItem> lines;
  std::vector<ParticleItem> particles;
  std::vector<MeshVertex> worldVertices;
  std::vector<WorldTriangleRange> worldRanges;

  void clear() {
    views.clear();
    draws.clear();
    lines.clear();
    particles.clear();
    worldVertices.clear();
    worldRanges.clear();
  }
};

}  // namespace rf
