/*
 * Holds the parts of a renderer that do not depend on the backend: which one is current, the
 * texture table and the overlay queue. Texture calls check their input and update the table first,
 * then pass the work to the backend's hooks. When no renderer is installed, calls land in a null
 * renderer, so current() can be used at any time.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include <glm/common.hpp>

#include <spdlog/spdlog.h>

#include "engine/render/render_frame.h"

namespace rf {
namespace {

class NullRenderer final : public Renderer {
 public:
  // Each side is at least 1, so {0, 600} becomes {1, 600}.
  explicit NullRenderer(glm::ivec2 size) : size_(glm::max(size, glm::ivec2(1))) {}
  bool isNull() const override { return true; }
  glm::ivec2 framebufferSize() const override { return size_; }
  // Draws nothing but still empties the queue, which would otherwise grow every frame.
  void render(const RenderFrame&) override { clearOverlayQueue(); }

 private:
  glm::ivec2 size_;
};

Renderer* currentRenderer = nullptr;

Renderer& fallbackRenderer() {
  // Leaked on purpose: meshes held by static libraries may release into it at exit.
  static auto* fallback = new NullRenderer({540, 960});
  return *fallback;
}

}  // namespace

Renderer::~Renderer() {
  // Destroying a renderer that is not current leaves the current one in place.
  if (currentRenderer == this) currentRenderer = nullptr;
}

Renderer& Renderer::current() { return currentRenderer ? *currentRenderer : fallbackRenderer(); }

void Renderer::setCurrent(Renderer* r) { currentRenderer = r; }

TextureId Renderer::createTexture(int w, int h, const uint8_t* rgba) {
  if (w <= 0 || h <= 0 || !rgba) {
    spdlog::warn("createTexture: bad size {}x{} or no pixels", w, h);
    return 0;
  }
  // Ids start at 1, which leaves 0 free to mean failure.
  TextureId id = nextTexture_++;
  textures_[id] = {w, h};
  onTextureCreated(id, w, h, rgba);
  return id;
}

void Renderer::updateTexture(TextureId id, int w, int h, const uint8_t* rgba) {
  auto it = textures_.find(id);
  if (it == textures_.end()) {
    spdlog::warn("updateTexture: unknown texture {}", id);
    return;
  }
  if (w <= 0 || h <= 0 || !rgba) {
    spdlog::warn("updateTexture {}: bad size {}x{} or no pixels", id, w, h);
    return;
  }
  // An update may change the size; the id stays the same.
  it->second = {w, h};
  onTextureUpdated(id, w, h, rgba);
}

void Renderer::destroyTexture(TextureId id) {
  auto it = textures_.find(id);
  // An unknown or already destroyed id is ignored, and the backend hook is not called.
  if (it == textures_.end()) return;
  textures_.erase(it);
  onTextureDestroyed(id);
}

glm::ivec2 Renderer::textureSize(TextureId id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? glm::ivec2(0) : it->second;
}

bool Renderer::hasTexture(TextureId id) const { return textures_.count(id) != 0; }

void Renderer::queueOverlay(const OverlayQuad& q) {
  // Written as a negated greater-than so that NaN corners are dropped along with empty and
  // inverted quads.
  if (!(q.max.x > q.min.x) || !(q.max.y > q.min.y) || q.color.w <= 0) return;
  // The clip is stored with each quad, so changing it later affects only quads queued after that.
  overlay_.push_back({q, clip_});
}

void Renderer::setOverlayClip(glm::vec2 min, glm::vec2 max) { clip_ = {min, max}; }

void Renderer::clearOverlayClip() { clip_ = {0, 0, 0, 0}; }

std::unique_ptr<Renderer> makeNullRenderer(glm::ivec2 size) { return std::make_unique<NullRenderer>(size); }

bool saveScreenshot(const std::string& path) {
  Image image;
  if (!Renderer::current().readPixels(image)) {
    spdlog::error("saveScreenshot {}: no rendered picture (null renderer or nothing drawn yet)", path);
    return false;
  }
  return writePng(path, image);
}

}  // namespace rf
