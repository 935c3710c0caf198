#pragma once
// Gui: immediate-mode debug overlay, for onGUI.
//
// Each call queues its quads at once, over the canvases, in call order. Rects are screen
// pixels with the origin at the bottom-left, like every screen position here (a label
// 300 px from the top of the screen sits at y = Screen::height() - 300 - h).
// Label textures are cached by text and style and dropped when a frame passes without
// them, so a label whose text changes every frame (a frame-time read-out) costs one
// rasterization per frame and nothing piles up. Nothing is drawn with the null renderer.

#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace rf {

struct GuiStyle {
  int fontSize = 16;  // pixels
  Color color{1, 1, 1, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  int outline = 0;  // pixels
  Color outlineColor{0, 0, 0, 1};
};

class Gui {
 public:
  static void label(const Rect& rect, std::string_view text, const GuiStyle& style = {});
  static void box(const Rect& rect, const Color& color, float cornerRadius = 0.0f);

  // Textures held by the label cache (for tests).
  static int cachedLabels();
};

}  // namespace rf
