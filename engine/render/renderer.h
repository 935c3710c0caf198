#pragma once
// The drawing backend: the GL renderer (window or offscreen) or the null renderer
// (headless). Exactly one is current; overlay calls, screenshots and the render system go
// to it. Lives on the main thread; no call is thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/image.h"
#include "engine/render/overlay.h"

namespace rf {

struct RenderFrame;
class Window;

struct OverlayCommand {
  OverlayQuad quad;
  glm::vec4 clip{0, 0, 0, 0};  // x0, y0, x1, y1; x1 <= x0 = no clip
};

class Renderer {
 public:
  virtual ~Renderer();

  // The current renderer; a process-wide null renderer when none is installed.
  static Renderer& current();
  // Makes r current (nullptr = the null renderer). The caller keeps ownership and must
  // reset it before destroying r.
  static void setCurrent(Renderer* r);

  virtual bool isNull() const = 0;
  // Size of the picture in pixels (the drawable size of the window on high-DPI screens).
  virtual glm::ivec2 framebufferSize() const = 0;
  virtual float dpi() const { return 96; }

  // Draws the 3D views, then the overlay queued since the last render, into the frame
  // picture, and empties the overlay queue.
  virtual void render(const RenderFrame& frame) = 0;
  // Shows the last rendered picture in the window (no-op offscreen and when null).
  virtual void present() {}
  // Copies the last rendered picture, rows top to bottom. False when there is none.
  virtual bool readPixels(Image& out) { return false; }
  // Frees the GPU copy of a mesh (called by ~Mesh).
  virtual void releaseMesh(uint32_t meshUid) {}

  // Textures (see overlay.h for the contract).
  TextureId createTexture(int w, int h, const uint8_t* rgba);
  void updateTexture(TextureId id, int w, int h, const uint8_t* rgba);
  void destroyTexture(TextureId id);
  glm::ivec2 textureSize(TextureId id) const;
  bool hasTexture(TextureId id) const;

  // Overlay queue.
  void queueOverlay(const OverlayQuad& quad);
  void setOverlayClip(glm::vec2 min, glm::vec2 max);
  void clearOverlayClip();
  const std::vector<OverlayCommand>& overlayQueue() const { return overlay_; }
  void clearOverlayQueue() {
    overlay_.clear();
    clip_ = {0, 0, 0, 0};
  }

 protected:
  // Backend hooks for textures; id is already valid and the size checked.
  virtual void onTextureCreated(TextureId id, int w, int h, const uint8_t* rgba) {}
  virtual void onTextureUpdated(TextureId id, int w, int h, const uint8_t* rgba) {}
  virtual void onTextureDestroyed(TextureId id) {}

 private:
  // Ids are never reused, so a quad queued before a destroy cannot pick up a newer texture.
  std::unordered_map<TextureId, glm::ivec2> textures_;
  TextureId nextTexture_ = 1;
  std::vector<OverlayCommand> overlay_;
  glm::vec4 clip_{0, 0, 0, 0};
};

// Headless backend: draws nothing, keeps texture ids and the overlay queue's contract.
std::unique_ptr<Renderer> makeNullRenderer(glm::ivec2 size = {540, 960});

struct GlRendererSettings {
  // Post-process edge smoothing of the 3D picture. It replaced 4x MSAA, which on a software
  // rasterizer held 16.6 MB of multisampled colour and depth at 540x960 for the same look.
  bool antialias = true;
  // 1024 covers the yard at ~4 cm a texel, softened by the filter; 2048 cost 12 MB more
  // (16.8 MB of depth on a software rasterizer) for edges few can see on a phone screen.
  int shadowMapSize = 1024;
};
// GL 3.3 core / GLES 3.0 backend on the window's context. Null on failure (logged).
std::unique_ptr<Renderer> makeGlRenderer(Window& window, const GlRendererSettings& settings = {});

// Writes the current renderer's last picture as a PNG. False when there is none (null
// renderer, nothing rendered yet) or the file cannot be written; the error is logged.
bool saveScreenshot(const std::string& path);

}  // namespace rf
