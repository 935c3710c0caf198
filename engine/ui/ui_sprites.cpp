#include "engine/ui/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/ui/detail/text_raster.h"

namespace rf {
namespace {

struct Sprite {
  std::string name;
  TextureId id = 0;
  glm::ivec2 size{0};
  std::vector<uint8_t> pixels;  // kept for sprites added by code, to remake them
};

struct SpriteTable {
  const Renderer* renderer = nullptr;  // ids belong to one renderer
  std::vector<Sprite> sprites;

  void checkRenderer() {
    const Renderer* r = &Renderer::current();
    if (r == renderer) return;
    renderer = r;
    // The old renderer's textures went with it: remake what code added, drop the rest
    // (built-ins are made again on demand).
    std::vector<Sprite> kept;
    for (Sprite& s : sprites) {
      if (s.pixels.empty()) continue;
      s.id = createTexture(s.size.x, s.size.y, s.pixels.data());
      if (s.id) kept.push_back(std::move(s));
    }
    sprites = std::move(kept);
  }
};

SpriteTable& table() {
  static SpriteTable t;
  return t;
}

std::vector<uint8_t> disc(int n, float inner) {
  std::vector<uint8_t> px(static_cast<size_t>(n * n) * 4, 255);
  const float r = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      float a = math::clamp01(r - 1.0f - d + 0.5f);  // one-pixel soft rim
      if (inner > 0) a *= math::clamp01(d - inner * r + 0.5f);
      px[static_cast<size_t>(y * n + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
  return px;
}

bool makeBuiltin(std::string_view name, Sprite& out) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (name == "circle" || name == "ring") {
    w = h = 128;
    px = disc(w, name == "ring" ? 0.78f : 0.0f);
  } else if (name == "finger") {
    // The face's filled pointing hand (it points right), turned to point up: white with
    // a dark rim, so it reads over bright and dark scenes alike.
    ui_detail::TextStyle st;
    st.pixelSize = 112;
    st.outlinePx = 5;
    st.outlineColor = Color(0.08f, 0.09f, 0.12f, 0.9f);
    ui_detail::RasterText img;
    if (!ui_detail::fontHasGlyph(0x261B) || !ui_detail::rasterizeText("\xE2\x98\x9B", st, img)) {
      w = h = 96;
      px = disc(w, 0.0f);
    } else {
      w = img.height;
      h = img.width;
      px.resize(img.rgba.size());
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
          const int nx = y, ny = img.width - 1 - x;  // a quarter turn anticlockwise
          const uint8_t* src = &img.rgba[static_cast<size_t>(y * img.width + x) * 4];
          std::copy(src, src + 4, &px[static_cast<size_t>(ny * w + nx) * 4]);
        }
    }
  } else {
    return false;
  }
  out.name = std::string(name);
  out.id = createTexture(w, h, px.data());
  out.size = {w, h};
  return out.id != 0;
}

}  // namespace

TextureId UiSprites::find(std::string_view name) {
  SpriteTable& t = table();
  t.checkRenderer();
  for (const Sprite& s : t.sprites)
    if (s.name == name) return s.id;
  Sprite s;
  if (!makeBuiltin(name, s)) return 0;
  t.sprites.push_back(s);
  return s.id;
}

glm::ivec2 UiSprites::size(std::string_view name) {
  const TextureId id = find(name);
  return id ? textureSize(id) : glm::ivec2(0);
}

TextureId UiSprites::add(std::string_view name, int w, int h, const uint8_t* rgba) {
  SpriteTable& t = table();
  t.checkRenderer();
  if (w <= 0 || h <= 0 || !rgba) return 0;
  std::vector<uint8_t> pixels(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (Sprite& s : t.sprites)
    if (s.name == name) {
      updateTexture(s.id, w, h, rgba);
      s.size = {w, h};
      s.pixels = std::move(pixels);
      return s.id;
    }
  Sprite s{std::string(name), createTexture(w, h, rgba), {w, h}, std::move(pixels)};
  if (!s.id) return 0;
  t.sprites.push_back(std::move(s));
  return t.sprites.back().id;
}

}  // namespace rf
