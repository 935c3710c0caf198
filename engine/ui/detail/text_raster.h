#pragma once
// Text to RGBA pixels through SDL_ttf with the DejaVu fonts. Engine .cpp files only.
//
// Pixels come out straight-alpha RGBA8, rows top to bottom (as overlay textures take
// them), colours baked in. Fonts are opened on first use per (face, pixel size, outline)
// and kept; the faces live in /usr/share/fonts/truetype/dejavu (fonts-dejavu-core),
// RAGFLING_FONT_DIR overrides the folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace rf::ui_detail {

struct TextStyle {
  int pixelSize = 16;
  bool bold = false;
  Color color{1, 1, 1, 1};
  int outlinePx = 0;  // drawn around the glyphs in outlineColor
  Color outlineColor{0, 0, 0, 1};
  glm::ivec2 shadowPx{0, 0};  // offset of a drop shadow in pixels (x right, y up); 0 = none
  Color shadowColor{0, 0, 0, 0.5f};
  int wrapWidthPx = 0;  // > 0: break lines at spaces to fit this width
  int column = 1;       // line alignment: 0 left, 1 centre, 2 right

  bool operator==(const TextStyle&) const = default;
};

struct RasterText {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// False (and an empty result) for empty text or when no font can be opened (logged once).
bool rasterizeText(std::string_view utf8, const TextStyle& style, RasterText& out);

// Size the rasterized text would have, without drawing it.
glm::ivec2 measureText(std::string_view utf8, const TextStyle& style);

// Whether the regular face has a glyph for this code point.
bool fontHasGlyph(uint32_t codePoint, int pixelSize = 32);

}  // namespace rf::ui_detail
