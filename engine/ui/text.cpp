/*
 * Draws a label from a texture that is rasterized only when something baked into its pixels
 * changes. Each draw turns canvas units into a pixel style and compares it with the key of the
 * last rasterization. It then reuses, updates or creates the texture before queuing one quad.
 * Measuring goes through the same style conversion, so measured and drawn sizes agree for the same
 * scale and rect.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/ui/detail/text_raster.h"
#include "engine/ui/rect_transform.h"

namespace rf {
namespace {

// Sizes are rounded to whole pixels, so a scale change too small to alter them does not force a
// new rasterization. Font size 36 at 0.5 pixels per unit gives 18.
ui_detail::TextStyle styleFor(const Text& t, float pixelsPerUnit, float rectWidthPx) {
  ui_detail::TextStyle st;
  st.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(t.fontSize) * pixelsPerUnit)));
  st.bold = t.bold;
  st.color = Color(glm::vec3(t.color), 1.0f);  // alpha is applied when drawing
  // A thin outline never rounds away: width 1 at 0.3 pixels per unit would round to 0 and is
  // raised to 1.
  st.outlinePx =
      t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth * pixelsPerUnit))) : 0;
  st.outlineColor = t.outlineColor;
  st.shadowPx = glm::ivec2(static_cast<int>(std::lround(t.shadowOffset.x * pixelsPerUnit)),
                           static_cast<int>(std::lround(t.shadowOffset.y * pixelsPerUnit)));
  st.shadowColor = t.shadowColor;
  // A wrap width of 0 means no wrapping to the rasterizer, so a very narrow rect still has to pass
  // at least 1.
  st.wrapWidthPx = t.wrap ? std::max(1, static_cast<int>(rectWidthPx)) : 0;
  st.column = anchorColumn(t.alignment);
  return st;
}

}  // namespace

// Only measures: no texture is made and the cached one is left alone.
vec2 Text::renderedSize() const {
  UiLayout l;
  if (text.empty() || !gameObject() || !computeUiLayout(*gameObject(), l)) return vec2(0.0f);
  const glm::ivec2 s = ui_detail::measureText(text, styleFor(*this, l.mapping.scale.y, l.screenRect().width));
  return vec2(s);
}

void Text::draw(const UiDrawArgs& args) {
  if (text.empty()) return;
  // The text's own alpha joins here, not in the style, so a fading label keeps its key.
  const float a = color.w * args.tint.w * args.alpha;
  if (a <= 0.0f) return;

  const ui_detail::TextStyle st = styleFor(*this, args.pixelsPerUnit.y, args.rect.width);
  // Compared field by field first: building a key copies the string, which a steady
  // label must not do every frame.
  const bool same = key_.text == text && key_.pixelSize == st.pixelSize && key_.outlinePx == st.outlinePx &&
                    key_.wrapPx == st.wrapWidthPx && key_.column == st.column && key_.bold == st.bold &&
                    key_.shadowPx == st.shadowPx && key_.color == st.color &&
                    key_.outlineColor == st.outlineColor && key_.shadowColor == st.shadowColor;

  // Texture ids belong to the renderer that made them.
  Renderer& r = Renderer::current();
  // An id that the renderer no longer knows is dropped without destroying it, which forces the
  // branch below to create a fresh texture.
  if (renderer_ != &r || (texture_ && !r.hasTexture(texture_))) {
    texture_ = 0;
    renderer_ = &r;
  }
  if (!texture_ || !same) {
    ui_detail::RasterText img;
    // On failure nothing is drawn, and the old key stays, so the next draw tries again.
    if (!ui_detail::rasterizeText(text, st, img)) return;
    Key k;
    k.text = text;
    k.pixelSize = st.pixelSize;
    k.outlinePx = st.outlinePx;
    k.wrapPx = st.wrapWidthPx;
    k.column = st.column;
    k.bold = st.bold;
    k.shadowPx = st.shadowPx;
    k.color = st.color;
    k.outlineColor = st.outlineColor;
    k.shadowColor = st.shadowColor;
    if (texture_)
      updateTexture(texture_, img.width, img.height, img.rgba.data());
    else
      texture_ = createTexture(img.width, img.height, img.rgba.data());
    textureSize_ = {img.width, img.height};
    // Stored only after the texture has been filled, so the key describes the pixels actually
    // held.
    key_ = std::move(k);
    ++rasterCount_;
  }
  if (!texture_) return;

  const vec2 size(textureSize_);
  const float pad = static_cast<float>(st.outlinePx);
  const Rect& rc = args.rect;
  const Rect block = anchoredBlock(rc, size, pad, alignment);

  OverlayQuad q;
  q.min = block.min();
  q.max = block.max();
  // The text colour is already in the texels; passing it here as well would multiply it twice.
  q.color = Color(glm::vec3(args.tint), a);
  q.texture = texture_;
  drawOverlayQuad(q);
}

void Text::onDestroy() {
  // Only the renderer that made the texture may destroy it; under another one the id could name
  // something else.
  if (texture_ && renderer_ == &Renderer::current()) destroyTexture(texture_);
  texture_ = 0;
}

void Text::reflect(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold)
      .field("wrap", &Text::wrap)
      .field("outlineWidth", &Text::outlineWidth)
      .field("outlineColor", &Text::outlineColor)
      .field("shadowOffset", &Text::shadowOffset)
      .field("shadowColor", &Text::shadowColor)
      .field("raycastTarget", &Text::raycastTarget);
}

}  // namespace rf
