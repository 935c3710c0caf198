/*
 * Forwards the free texture and overlay functions to the renderer: each call fetches
 * Renderer::current() afresh and passes its arguments on unchanged, with no state kept here, so a
 * texture id means whatever the renderer current at that moment makes of it.
 */
#include "engine/render/overlay.h"

#include "engine/render/renderer.h"

namespace rf {

TextureId createTexture(int w, int h, const uint8_t* rgba) {
  return Renderer::current().createTexture(w, h, rgba);
}
void updateTexture(TextureId id, int w, int h, const uint8_t* rgba) {
  Renderer::current().updateTexture(id, w, h, rgba);
}
void destroyTexture(TextureId id) { Renderer::current().destroyTexture(id); }
glm::ivec2 textureSize(TextureId id) { return Renderer::current().textureSize(id); }
void drawOverlayQuad(const OverlayQuad& quad) { Renderer::current().queueOverlay(quad); }
void setOverlayClip(glm::vec2 min, glm::vec2 max) { Renderer::current().setOverlayClip(min, max); }
void clearOverlayClip() { Renderer::current().clearOverlayClip(); }

}  // namespace rf
