/*
 * Turns label and box calls into overlay quads, keeping rasterized text in one process-wide cache.
 * A label call first lets the cache sweep itself for the current frame, then looks up or
 * rasterizes its texture and queues a quad placed by the style's alignment. The sweep must come
 * before the lookup, since it may drop entries or forget them all when the renderer has changed.
 */
#include "engine/ui/gui.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/ui/detail/text_raster.h"

namespace rf {
namespace {

struct Label {
  std::string text;
  ui_detail::TextStyle style;
  TextureId texture = 0;
  glm::ivec2 size{0};
  long lastFrame = 0;
};

struct LabelCache {
  const Renderer* renderer = nullptr;
  long sweptFrame = -1;
  std::vector<Label> labels;
  // These ids have no entry in labels any more, so their pixels can be overwritten freely.
  std::vector<TextureId> spare;  // textures of dropped labels, reused before making new ones

  // Sweeps at most once per frame number; later calls in the same frame return early.
  void begin(long frame) {
    const Renderer* r = &Renderer::current();
    if (r != renderer) {
      // Texture ids mean nothing to another renderer, so they are forgotten here rather than
      // destroyed.
      renderer = r;
      labels.clear();
      spare.clear();
    }
    if (frame == sweptFrame) return;
    sweptFrame = frame;
    for (size_t i = 0; i < labels.size();) {
      // A label used in the previous frame must survive, as it may not have been asked for yet in
      // this one. At frame 10, lastFrame 9 stays and 8 goes.
      if (labels[i].lastFrame < frame - 1) {
        spare.push_back(labels[i].texture);
        // The last entry fills the gap, so i must not advance until that entry has been checked
        // too.
        labels[i] = std::move(labels.back());
        labels.pop_back();
      } else {
        ++i;
      }
    }
    while (spare.size() > 8) {
      destroyTexture(spare.back());
      spare.pop_back();
    }
  }

  // The returned pointer is good only until labels next changes; null means the text could not be
  // rasterized.
  const Label* get(std::string_view text, const ui_detail::TextStyle& st, long frame) {
    for (Label& l : labels)
      if (l.text == text && l.style == st) {
        l.lastFrame = frame;
        return &l;
      }
    ui_detail::RasterText img;
    if (!ui_detail::rasterizeText(text, st, img)) return nullptr;
    Label l;
    l.text = std::string(text);
    l.style = st;
    l.size = {img.width, img.height};
    l.lastFrame = frame;
    if (!spare.empty()) {
      l.texture = spare.back();
      spare.pop_back();
      updateTexture(l.texture, img.width, img.height, img.rgba.data());
    } else {
      l.texture = createTexture(img.width, img.height, img.rgba.data());
    }
    labels.push_back(std::move(l));
    return &labels.back();
  }
};

LabelCache& cache() {
  static LabelCache c;
  return c;
}

// Without an engine the frame stays 0, so labels are not aged out.
long currentFrame() {
  Engine* e = Engine::currentOrNull();
  return e ? e->time().frameCount : 0;
}

}  // namespace

void Gui::label(const Rect& rect, std::string_view text, const GuiStyle& style) {
  if (text.empty() || Renderer::current().isNull()) return;
  const long frame = currentFrame();
  LabelCache& c = cache();
  c.begin(frame);

  ui_detail::TextStyle st;
  st.pixelSize = std::max(1, style.fontSize);
  st.bold = style.bold;
  st.color = style.color;
  st.outlinePx = std::max(0, style.outline);
  st.outlineColor = style.outlineColor;
  st.column = anchorColumn(style.alignment);
  const Label* l = c.get(text, st, frame);
  if (!l || !l->texture) return;

  const vec2 size(l->size);
  const float pad = static_cast<float>(st.outlinePx);
  const Rect block = anchoredBlock(rect, size, pad, style.alignment);
  OverlayQuad q;
  q.min = block.min();
  q.max = block.max();
  q.texture = l->texture;
  drawOverlayQuad(q);
}

void Gui::box(const Rect& rect, const Color& color, float cornerRadius) {
  if (Renderer::current().isNull()) return;
  OverlayQuad q;
  q.min = rect.min();
  q.max = rect.max();
  q.color = color;
  q.cornerRadius = cornerRadius;
  drawOverlayQuad(q);
}

int Gui::cachedLabels() { return static_cast<int>(cache().labels.size()); }

}  // namespace rf
