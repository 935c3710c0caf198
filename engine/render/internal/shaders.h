#pragma once
// GLSL sources for the GL renderer, written once for GL 3.3 core and GLES 3.0: each source
// has no #version line; shaderPrelude() supplies the right one at compile time.

namespace rf::shaders {

const char* prelude(bool gles);

struct Source {
  const char* name;
  const char* vertex;
  const char* fragment;
};

extern const Source lit;       // meshes and world triangles: light, shadows, patterns, fog
extern const Source depth;     // shadow map
extern const Source sky;       // gradient background, full-screen triangle
extern const Source line;      // camera-facing two-point ribbons
extern const Source particle;  // camera-facing sprites
extern const Source overlay;   // rounded, outlined, optionally textured 2D quads
extern const Source vignette;  // darkens the corners (multiply blend)
extern const Source antialias; // edge smoothing of the finished 3D picture, full-screen triangle

}  // namespace rf::shaders
