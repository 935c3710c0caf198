#pragma once
// Surface description. Plain data with no GPU resources: the patterns are computed in the
// shader, so objects with different materials still draw in one batch per mesh.
//
// Colours are sRGB in 0..1 with straight alpha. A colour alpha below 1 makes the surface
// transparent (drawn after opaque objects, back to front, casting no shadow).

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/overlay.h"  // TextureId

namespace rf {

// Procedural patterns in the mesh's uv space (after textureScale/textureOffset).
// One repeat of the pattern spans one uv unit.
enum class Pattern : int {
  None = 0,
  Stripes = 1,   // bands repeating along v (lines along u): scroll v to run a belt
  Checks = 2,    // checkerboard, 2x2 squares per repeat
  Chevrons = 3,  // V-shaped hazard chevrons pointing along +v
  Hazard = 4,    // diagonal 45-degree hazard tape (two bands per repeat)
  Grid = 5,      // thin lines on the uv grid (floors, walls)
  Dots = 6,      // round dots
  Target = 7,    // crash-test marker: a ringed circle in alternating quadrants
};

// Where pattern/texture coordinates come from.
enum class UvMode : int {
  Mesh = 0,  // the mesh's own uv (per face 0..1 on boxes, wrapped on round shapes)
  Box = 1,   // metres on the object's surface, projected along its dominant face axis,
             // so patterns keep their size however the object is scaled
};

// The box-mapped coordinate for a point and normal in object space times object scale
// (the same rule the shader uses).
glm::vec2 boxUv(const glm::vec3& scaledPosition, const glm::vec3& scaledNormal);

struct Material {
  std::string name;
  glm::vec4 color{1, 1, 1, 1};
  Pattern pattern = Pattern::None;
  glm::vec4 patternColor{0.08f, 0.08f, 0.09f, 1};  // the second colour of the pattern
  UvMode uvMode = UvMode::Mesh;
  glm::vec2 textureScale{1, 1};   // uv tiling (repeats per metre in Box mode)
  glm::vec2 textureOffset{0, 0};  // uv offset; animate it to scroll belts
  glm::vec3 emission{0, 0, 0};    // sRGB colour x intensity, added unlit
  float smoothness = 0.35f;       // 0 = matte, 1 = glossy highlight
  float metallic = 0;             // tints the highlight with the colour
  bool unlit = false;             // colour as is, no light or shadow
  bool receiveShadows = true;
  TextureId texture = 0;  // optional image, multiplies the colour

  bool transparent() const { return color.w < 0.999f; }
};

}  // namespace rf
