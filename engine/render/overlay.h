#pragma once
// 2D overlay drawn on top of the 3D scene: the interface, the finger icon, debug labels.
//
// Coordinates are framebuffer pixels (the same pixels as rf::Screen::width/height and the
// pointer position), origin at the bottom-left, y up. Quads are queued during the frame and
// drawn after the 3D scene in call order (later calls on top), then the queue is emptied.
// Queueing never allocates once the queue has grown to the frame's usual size.
//
// All calls forward to the current renderer. With the null renderer (headless runs) they
// are no-ops, except that texture ids are still handed out and tracked, so interface code
// runs the same way with and without a window.

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace rf {

using TextureId = uint32_t;  // 0 = none

// Pixels are RGBA8, straight (not premultiplied) alpha, tightly packed, rows top to bottom:
// the first row is the top of the image, as SDL surfaces and image files store them.
// The data is copied; the caller keeps ownership. w and h must be > 0, else 0 is returned.
// Textures are sampled with linear filtering and clamped at the edges.
TextureId createTexture(int w, int h, const uint8_t* rgba);

// Replaces the pixels (the size may change). Unknown ids are ignored with a warning.
void updateTexture(TextureId id, int w, int h, const uint8_t* rgba);

// Frees the texture. Unknown ids and 0 are ignored. Quads already queued this frame that
// use it draw untextured.
void destroyTexture(TextureId id);

// Size of a live texture in pixels, {0,0} for an unknown id.
glm::ivec2 textureSize(TextureId id);

struct OverlayQuad {
  glm::vec2 min{0, 0}, max{0, 0};  // pixels, origin bottom-left; min is the bottom-left corner
  glm::vec4 color{1, 1, 1, 1};     // straight-alpha RGBA in 0..1 (sRGB), multiplies the texture
  float cornerRadius = 0;          // pixels, clamped to half the shorter side
  TextureId texture = 0;           // 0 = flat colour
  glm::vec4 uv{0, 0, 1, 1};        // (u0, v0, u1, v1) of min and max; v = 0 is the image's bottom row
  float outline = 0;               // > 0: draw only a border of this many pixels inside the rect
};

// Queues a quad for this frame. Quads with min >= max on an axis or zero alpha are skipped.
void drawOverlayQuad(const OverlayQuad& quad);

// Optional clip rectangle (pixels, origin bottom-left) for the quads queued after it;
// clearOverlayClip() goes back to the whole framebuffer. Applies in call order like quads.
void setOverlayClip(glm::vec2 min, glm::vec2 max);
void clearOverlayClip();

}  // namespace rf
