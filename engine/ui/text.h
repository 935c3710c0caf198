#pragma once
// Text: a label drawn with the DejaVu faces.
//
// fontSize, outlineWidth and shadowOffset are in canvas units; the text is rasterized
// at the on-screen pixel size (so it stays sharp on any screen) and the texture is kept
// until the text, its size or its look changes. Colour alpha (and canvas group alpha)
// only fades the texture; it never rasterizes again. Text overflows its rect rather
// than being cut; with wrap it breaks at spaces to the rect's width.
// Unlike images, labels do not block the pointer unless raycastTarget is set.

#include <string>

#include "engine/core/reflect.h"
#include "engine/render/overlay.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

namespace rf {

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 36;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool wrap = false;
  float outlineWidth = 0.0f;
  Color outlineColor{0, 0, 0, 1};
  vec2 shadowOffset{0.0f, 0.0f};  // x right, y up; zero = no shadow
  Color shadowColor{0, 0, 0, 0.5f};

  void setText(std::string t) { text = std::move(t); }

  // Size in pixels the text takes at the current screen scale (0 when empty).
  vec2 renderedSize() const;

  void draw(const UiDrawArgs& args) override;
  void onDestroy() override;
  static void reflect(TypeBuilder<Text>& t);

  // The texture of the last draw (0 before the first one); for tests.
  TextureId cachedTexture() const { return texture_; }
  int rasterCount() const { return rasterCount_; }

 private:
  struct Key {
    std::string text;
    int pixelSize = 0, outlinePx = 0, wrapPx = 0, column = 1;
    bool bold = false;
    glm::ivec2 shadowPx{0};
    Color color{0}, outlineColor{0}, shadowColor{0};
  };
  TextureId texture_ = 0;
  const void* renderer_ = nullptr;
  glm::ivec2 textureSize_{0};
  Key key_;
  int rasterCount_ = 0;
};

}  // namespace rf
