/*
 * Places a block, such as a line of text, inside a rectangle by its anchor.
 */
#include "engine/ui/ui_types.h"

#include <cmath>

namespace rf {

Rect anchoredBlock(const Rect& rect, vec2 size, float pad, TextAnchor anchor) {
  float x = 0, y = 0;
  switch (anchorColumn(anchor)) {
    case 0:
      x = rect.x - pad;
      break;
    case 1:
      x = rect.center().x - size.x * 0.5f;
      break;
    default:
      x = rect.x + rect.width - size.x + pad;
      break;
  }
  switch (anchorRow(anchor)) {
    case 0:
      // With y up, rect y 0 and height 100, a block 30 high and pad 2 give 72, so its top reaches
      // 102.
      y = rect.y + rect.height - size.y + pad;
      break;
    case 1:
      y = rect.center().y - size.y * 0.5f;
      break;
    default:
      y = rect.y - pad;
      break;
  }
  // Whole pixels keep the glyphs crisp.
  return {std::floor(x + 0.5f), std::floor(y + 0.5f), size.x, size.y};
}

}  // namespace rf
