#pragma once
// The contact sheet: every level's preview shrunk into a grid, in play order, each
// cell numbered with its play position (large, top left) and its scene number (small,
// bottom right), so the whole game can be looked over at once.
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace tools {

struct SheetCell {
  int x = 0, y = 0, width = 0, height = 0;  // pixels, y from the top
};

struct SheetLayout {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
  int gap = 0;  // between cells and around the edge
  int width = 0, height = 0;

  // Cell of entry i (row by row, left to right).
  SheetCell cell(int i) const;
};

// A grid for `count` pictures of cellWidth x cellHeight, `columns` wide (fewer when
// there are fewer pictures); rows as needed.
SheetLayout sheetLayout(int count, int columns, int cellWidth, int cellHeight, int gap);

// Shrinks (or grows) a picture to w x h by averaging the source pixels under each one.
rf::Image resample(const rf::Image& src, int w, int h);

// Draws `text` (digits; anything else is a blank) in a built-in 3x5 font scaled by `scale`, on a dark box,
// with its top-left corner at (x, y).
void drawLabel(rf::Image& img, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]);

// Composes the sheet: previews[i] goes to cell i with labels.
rf::Image composeSheet(const SheetLayout& layout, const std::vector<rf::Image>& previews,
                       const std::vector<int>& playNumbers, const std::vector<int>& sceneNumbers);

}  // namespace tools
