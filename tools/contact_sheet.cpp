/*
 * Builds one numbered picture out of many: sheetLayout turns a count into a grid,
 * SheetLayout::cell turns an index into a pixel rectangle, and composeSheet averages each preview
 * down into its rectangle and stamps the numbers on top. Pixels are tightly packed RGBA, four
 * bytes each, with row 0 at the top. No state is kept between calls, but the layout has to be made
 * first, because the size of the sheet and of each thumbnail comes from it.
 */
#include "tools/contact_sheet.h"

#include <algorithm>
#include <cstdio>

namespace tools {
namespace {

// 3x5 glyphs, one row of three bits per entry, top row first.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Drops pixels outside the image, so drawLabel can run over an edge without checks of its own.
void put(rf::Image& img, int x, int y, const uint8_t rgb[3]) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
  p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
}

}  // namespace

// The gap comes once before the first cell and once with each step: with gap 8 and cellWidth 100,
// column 2 starts at x = 8 + 2 * 108 = 224. The columns test keeps an empty layout from dividing
// by zero.
SheetCell SheetLayout::cell(int i) const {
  const int c = columns > 0 ? i % columns : 0, r = columns > 0 ? i / columns : 0;
  return {gap + c * (cellWidth + gap), gap + r * (cellHeight + gap), cellWidth, cellHeight};
}

SheetLayout sheetLayout(int count, int columns, int cellWidth, int cellHeight, int gap) {
  SheetLayout l;
  // std::clamp needs a low bound no higher than the high one, so a count of 0 or less is sorted
  // out first.
  l.columns = count <= 0 ? 0 : std::clamp(columns, 1, count);
  // Rounds up: 70 pictures in 8 columns take (70 + 7) / 8 = 9 rows.
  l.rows = l.columns ? (count + l.columns - 1) / l.columns : 0;
  l.cellWidth = cellWidth, l.cellHeight = cellHeight, l.gap = gap;
  l.width = l.columns * (cellWidth + gap) + gap;
  l.height = l.rows * (cellHeight + gap) + gap;
  return l;
}

rf::Image resample(const rf::Image& src, int w, int h) {
  rf::Image out;
  out.width = w, out.height = h;
  out.rgba.assign(size_t(w) * h * 4, 0);
  if (src.empty() || w <= 0 || h <= 0) return out;
  for (int y = 0; y < h; ++y) {
    // Output row y averages source rows y0 up to, not including, y1. Shrinking 10 rows to 4 gives
    // the spans 0-2, 2-5, 5-7 and 7-10, which meet without a skip or an overlap. When growing, the
    // max keeps each span at least one row tall, so n below is never zero.
    const int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int k = 0; k < 4; ++k) sum[k] += src.pixel(sx, sy)[k];
      const unsigned n = unsigned((y1 - y0) * (x1 - x0));
      for (int k = 0; k < 4; ++k) out.rgba[(size_t(y) * w + x) * 4 + k] = uint8_t(sum[k] / n);
    }
  }
  return out;
}

void drawLabel(rf::Image& img, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]) {
  static constexpr uint8_t kBox[3] = {20, 20, 24};
  const int pad = scale, advance = 4 * scale;
  // The last glyph has no blank column after it, hence the minus: "12" at scale 4 is 2 * 16 - 4 +
  // 8 = 36 wide and 20 + 8 = 28 high.
  const int w = int(text.size()) * advance - scale + 2 * pad, h = 5 * scale + 2 * pad;
  for (int by = 0; by < h; ++by)
    for (int bx = 0; bx < w; ++bx) put(img, x + bx, y + by, kBox);
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const uint8_t* glyph = ch >= '0' && ch <= '9' ? kDigits[ch - '0'] : nullptr;
    if (!glyph) continue;
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 3; ++gx)
        if (glyph[gy] & (4 >> gx))
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx)
              put(img, x + pad + int(i) * advance + gx * scale + sx, y + pad + gy * scale + sy, rgb);
  }
}

rf::Image composeSheet(const SheetLayout& layout, const std::vector<rf::Image>& previews,
                       const std::vector<int>& playNumbers, const std::vector<int>& sceneNumbers) {
  rf::Image sheet;
  sheet.width = layout.width, sheet.height = layout.height;
  sheet.rgba.resize(size_t(sheet.width) * sheet.height * 4);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 40;
    sheet.rgba[i + 3] = 255;
  }
  static constexpr uint8_t kWhite[3] = {255, 255, 255}, kGrey[3] = {170, 170, 170};
  for (size_t i = 0; i < previews.size(); ++i) {
    const SheetCell c = layout.cell(int(i));
    const rf::Image small = resample(previews[i], c.width, c.height);
    // Rows are copied without clipping, so the layout must have a cell for each preview.
    for (int y = 0; y < c.height; ++y)
      std::copy_n(&small.rgba[size_t(y) * c.width * 4], size_t(c.width) * 4,
                  &sheet.rgba[(size_t(c.y + y) * sheet.width + c.x) * 4]);
    if (i < playNumbers.size()) drawLabel(sheet, c.x + 2, c.y + 2, std::to_string(playNumbers[i]), 4, kWhite);
    if (i < sceneNumbers.size()) {
      char s[16];
      std::snprintf(s, sizeof s, "%03d", sceneNumbers[i]);
      // Repeats drawLabel's box arithmetic for three digits, giving 26 x 14, to set the label
      // against the bottom right corner.
      const int scale = 2, w = 3 * 4 * scale - scale + 2 * scale, h = 5 * scale + 2 * scale;
      drawLabel(sheet, c.x + c.width - w - 2, c.y + c.height - h - 2, s, scale, kGrey);
    }
  }
  return sheet;
}

}  // namespace tools
