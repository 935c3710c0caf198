/*
 * Draws an image as a single overlay quad. The colour is settled first, so a fully transparent
 * image returns early; then the texture is chosen, the rect is fitted to its aspect, and the fill
 * crop is applied to the result. A texture set by code wins over the named sprite, which is looked
 * up again on each draw.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/ui/ui_sprites.h"

namespace rf {

void UiImage::setTexture(TextureId texture, glm::vec4 uv) {
  texture_ = texture;
  uv_ = uv;
}

TextureId UiImage::texture() const {
  if (texture_) return texture_;
  return sprite.empty() ? 0 : UiSprites::find(sprite);
}

void UiImage::draw(const UiDrawArgs& args) {
  OverlayQuad q;
  Color c = color * args.tint;
  c.w *= args.alpha;
  if (c.w <= 0.0f) return;
  q.color = c;
  q.texture = texture();
  // The stored uv belongs to the texture set by code; a sprite is shown whole.
  q.uv = texture_ ? uv_ : glm::vec4(0, 0, 1, 1);

  Rect r = args.rect;
  if (preserveAspect && q.texture) {
    const glm::ivec2 ts = textureSize(q.texture);
    if (ts.x > 0 && ts.y > 0 && r.width > 0 && r.height > 0) {
      const float texAspect = static_cast<float>(ts.x) / static_cast<float>(ts.y);
      // k is the largest height that fits both ways: a 2:1 texture in a 100 x 100 rect gives
      // min(50, 100) = 50, so 100 x 50, centred.
      const float k = std::min(r.width / texAspect, r.height);
      const vec2 sz(k * texAspect, k);
      const vec2 c0 = r.center() - sz * 0.5f;
      r = Rect{c0.x, c0.y, sz.x, sz.y};
    }
  }
  const float fill = math::clamp01(fillAmount);
  if (fill <= 0.0f) return;
  if (fill < 1.0f) {
    r.width *= fill;
    // Width and right uv edge shrink together, so the texture is cropped, not squeezed.
    q.uv.z = q.uv.x + (q.uv.z - q.uv.x) * fill;
  }
  q.min = r.min();
  q.max = r.max();
  const float ppu = std::min(args.pixelsPerUnit.x, args.pixelsPerUnit.y);
  q.cornerRadius = std::max(0.0f, cornerRadius * ppu);
  q.outline = std::max(0.0f, outline * ppu);
  drawOverlayQuad(q);
}

void UiImage::reflect(TypeBuilder<UiImage>& t) {
  t.field("color", &UiImage::color)
      .field("raycastTarget", &UiImage::raycastTarget)
      .field("cornerRadius", &UiImage::cornerRadius)
      .field("outline", &UiImage::outline)
      .field("fillAmount", &UiImage::fillAmount)
      .field("sprite", &UiImage::sprite)
      .field("preserveAspect", &UiImage::preserveAspect);
}

}  // namespace rf
