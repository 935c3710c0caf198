/*
 * Lays out UTF-8 text and renders it through SDL_ttf into a straight-alpha RGBA image with rows
 * running top-down. Measuring and rasterizing share one layout step, which splits lines, measures
 * them and reserves room for outline and shadow. Rasterizing then draws each line as coverage
 * masks and blends shadow, outline and fill in that order. The font faces are shared, mutable
 * state, so code must ask the cache for the wanted size and outline just before using a face.
 */
#include "engine/ui/detail/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"

namespace rf::ui_detail {
namespace {

// An unset or empty environment variable falls back to the system directory.
std::string fontPath(bool bold) {
  const char* dir = std::getenv("RAGFLING_FONT_DIR");
  std::string base = dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
  return base + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

// One open face per weight, switched to the size and outline each use asks for: a face
// per (size, outline) pair held ~170 KB of FreeType and HarfBuzz tables each, and the UI
// used some 25 of them (4.3 MB). Switching flushes SDL_ttf's small glyph cache, which only
// costs when text is rasterized, not per frame.
struct FontCache {
  // A failed library start is remembered and not tried again, whereas a face that fails to open is
  // retried on each request.
  bool initFailed = false;
  // Shared by both weights, so only the first font that fails to open is logged.
  bool warned = false;
  TTF_Font* faces[2] = {nullptr, nullptr};  // regular, bold
  int sizes[2] = {0, 0};
  int outlines[2] = {0, 0};

  // Returns a face still owned by the cache, so callers must not close it. The next call for the
  // same weight may change its size or outline, even through a pointer obtained earlier.
  TTF_Font* get(bool bold, int size, int outline) {
    size = std::clamp(size, 1, 512);
    outline = std::max(outline, 0);
    TTF_Font*& f = faces[bold ? 1 : 0];
    if (!f) {
      if (initFailed) return nullptr;
      if (!TTF_WasInit() && TTF_Init() != 0) {
        log::error("text: SDL_ttf cannot start: {}", TTF_GetError());
        initFailed = true;
        return nullptr;
      }
      f = TTF_OpenFont(fontPath(bold).c_str(), size);
      if (!f) {
        if (!warned)
          log::error("text: cannot open font {}: {} (is fonts-dejavu-core installed?)", fontPath(bold),
                     TTF_GetError());
        warned = true;
        return nullptr;
      }
      TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
      sizes[bold ? 1 : 0] = size;
      // A newly opened face has no outline, so the record starts at 0 and the check below applies
      // the requested one.
      outlines[bold ? 1 : 0] = 0;
    }
    int& curSize = sizes[bold ? 1 : 0];
    int& curOutline = outlines[bold ? 1 : 0];
    if (curSize != size && TTF_SetFontSize(f, size) == 0) curSize = size;
    // The size could not be changed, so no face is returned rather than one at the wrong size.
    if (curSize != size) return nullptr;
    if (curOutline != outline) {
      TTF_SetFontOutline(f, outline);
      curOutline = outline;
    }
    return f;
  }
};

FontCache& fonts() {
  static FontCache c;
  return c;
}

// Measures with whatever outline the face currently has; layout therefore asks for outline 0
// first.
int textWidth(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Splits on newlines, then (with a wrap width) at spaces; a word longer than the width
// stays on its own line.
std::vector<std::string> splitLines(std::string_view text, TTF_Font* f, int wrapWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The end position is included so that a trailing newline yields a final empty line: "a"
  // followed by a newline gives two lines.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (wrapWidth <= 0) {
      lines.emplace_back(para);
    } else {
      std::string line;
      size_t i = 0;
      // Including the end lets an empty paragraph pass through once and come out as a blank line.
      while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        std::string_view word =
            para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // With a width of 100, if "hello" takes 60 and "hello world" 125, "hello" is pushed and
        // "world" starts the next line. An empty line accepts any word, which is how an overlong
        // one gets through.
        if (!line.empty() && textWidth(f, candidate) > wrapWidth) {
          lines.push_back(line);
          line = std::string(word);
        } else {
          line = std::move(candidate);
        }
        if (sp == std::string_view::npos) break;
        i = sp + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Renders a line as an 8-bit coverage mask.
struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> a;
};

// An empty line succeeds with an empty mask; false means SDL failed, and the mask is then empty
// too.
bool renderMask(TTF_Font* f, const std::string& line, Mask& out) {
  out = {};
  if (line.empty()) return true;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  // Converting to RGBA32 fixes the byte order on every platform, so alpha is always byte 3 of a
  // pixel.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return false;
  out.w = c->w;
  out.h = c->h;
  out.a.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
  SDL_LockSurface(c);
  for (int y = 0; y < out.h; ++y) {
    // Rows are stepped by pitch because a surface may pad them beyond w * 4 bytes.
    const auto* row = static_cast<const uint8_t*>(c->pixels) + static_cast<ptrdiff_t>(y) * c->pitch;
    for (int x = 0; x < out.w; ++x) out.a[static_cast<size_t>(y * out.w + x)] = row[x * 4 + 3];
  }
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return true;
}

// Straight-alpha "over" of a coloured mask into the image at (ox, oy), rows top-down.
void composite(RasterText& img, const Mask& m, int ox, int oy, const Color& col) {
  const float ca = math::clamp01(col.w);
  for (int y = 0; y < m.h; ++y) {
    const int iy = oy + y;
    // Mask pixels outside the image are clipped, so offsets may be negative.
    if (iy < 0 || iy >= img.height) continue;
    for (int x = 0; x < m.w; ++x) {
      const int ix = ox + x;
      if (ix < 0 || ix >= img.width) continue;
      const float sa = (m.a[static_cast<size_t>(y * m.w + x)] / 255.0f) * ca;
      // Skipping zero coverage also keeps oa above zero for the division below.
      if (sa <= 0) continue;
      uint8_t* d =
          &img.rgba[(static_cast<size_t>(iy) * static_cast<size_t>(img.width) + static_cast<size_t>(ix)) * 4];
      const float da = d[3] / 255.0f;
      const float oa = sa + da * (1 - sa);
      for (int k = 0; k < 3; ++k) {
        const float sc = math::clamp01(col[k]);
        const float dc = d[k] / 255.0f;
        // The old colour counts by its own alpha, so over a clear texel the result is just the
        // source colour. Half coverage over an opaque texel mixes the two equally.
        const float oc = (sc * sa + dc * da * (1 - sa)) / oa;
        d[k] = static_cast<uint8_t>(std::lround(oc * 255.0f));
      }
      d[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
    }
  }
}

// The widths match the lines by index and exclude outline and shadow; width and height cover the
// whole image, including both.
struct Layout {
  std::vector<std::string> lines;
  std::vector<int> widths;
  int lineSkip = 0, lineHeight = 0, width = 0, height = 0, pad = 0;
};

bool layoutText(std::string_view text, const TextStyle& st, Layout& L) {
  TTF_Font* f = fonts().get(st.bold, st.pixelSize, 0);
  if (!f) return false;
  L.lines = splitLines(text, f, st.wrapWidthPx);
  L.lineSkip = TTF_FontLineSkip(f);
  L.lineHeight = TTF_FontHeight(f);
  L.pad = std::max(st.outlinePx, 0);
  int maxW = 0;
  for (const auto& l : L.lines) {
    L.widths.push_back(textWidth(f, l));
    maxW = std::max(maxW, L.widths.back());
  }
  // Text with no measurable line, such as newlines alone, counts as a failure, so no image of zero
  // width is made.
  if (maxW == 0) return false;
  const int n = static_cast<int>(L.lines.size());
  L.width = maxW + 2 * L.pad + std::abs(st.shadowPx.x);
  // Line skip separates line tops, and only the last line adds its full height. Two lines with
  // skip 20, height 22, outline 2 and a shadow of 3 need 20 + 22 + 4 + 3 = 49.
  L.height = L.lineSkip * (n - 1) + L.lineHeight + 2 * L.pad + std::abs(st.shadowPx.y);
  return true;
}

}  // namespace

glm::ivec2 measureText(std::string_view utf8, const TextStyle& style) {
  Layout L;
  if (utf8.empty() || !layoutText(utf8, style, L)) return {0, 0};
  return {L.width, L.height};
}

// When layout fails, out is left with zero size and no pixels. A single line that fails to render
// is skipped, and the call still returns true.
bool rasterizeText(std::string_view utf8, const TextStyle& st, RasterText& out) {
  out.width = out.height = 0;
  out.rgba.clear();
  Layout L;
  if (utf8.empty() || !layoutText(utf8, st, L)) return false;
  // Fill and outline share one face: each render sets the outline it needs first.
  const bool outline = st.outlinePx > 0;

  out.width = L.width;
  out.height = L.height;
  out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
  // Transparent texels carry the edge colour, so filtering does not darken the rim.
  const Color& rim = st.outlinePx > 0 ? st.outlineColor : st.color;
  for (size_t i = 0; i < out.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k)
      out.rgba[i + static_cast<size_t>(k)] =
          static_cast<uint8_t>(std::lround(math::clamp01(rim[k]) * 255.0f));
  // Shadow offsets are y-up; the image is y-down.
  const int sx = st.shadowPx.x, sy = -st.shadowPx.y;
  // The text moves aside when the shadow falls left or up: a shadow 3 up gives sy = -3 and baseY =
  // 3, so the shadow starts at row 0 of the padded area.
  const int baseX = std::max(0, -sx), baseY = std::max(0, -sy);
  const bool shadow = (sx != 0 || sy != 0) && st.shadowColor.w > 0;
  // Taking padding and shadow off again leaves the widest line's width. In a block 100 wide, a 60
  // wide line starts at 20 when centred and at 40 when right-aligned.
  const int innerW = L.width - 2 * L.pad - std::abs(sx);

  Mask fillMask, outlineMask;
  for (size_t i = 0; i < L.lines.size(); ++i) {
    if (L.lines[i].empty()) continue;
    const int lineX = baseX + L.pad +
                      (st.column == 0   ? 0
                       : st.column == 1 ? (innerW - L.widths[i]) / 2
                                        : innerW - L.widths[i]);
    const int lineY = baseY + L.pad + static_cast<int>(i) * L.lineSkip;
    TTF_Font* fill = fonts().get(st.bold, st.pixelSize, 0);
    // The fill mask must be rendered before the outlined face is requested, since both pointers
    // name the same face.
    if (!fill || !renderMask(fill, L.lines[i], fillMask)) continue;
    TTF_Font* stroked = outline ? fonts().get(st.bold, st.pixelSize, st.outlinePx) : nullptr;
    // Clearing the mask makes the line fall back to plain fill, with the shadow cast from the
    // fill.
    if (outline && (!stroked || !renderMask(stroked, L.lines[i], outlineMask))) outlineMask = {};
    const Mask& body = outline && outlineMask.w > 0 ? outlineMask : fillMask;
    // The outlined mask extends past the fill by the outline width on each side, so it starts that
    // much further up and left.
    const int bodyOff = outline && outlineMask.w > 0 ? -st.outlinePx : 0;
    if (shadow) composite(out, body, lineX + bodyOff + sx, lineY + bodyOff + sy, st.shadowColor);
    if (outline && outlineMask.w > 0)
      composite(out, outlineMask, lineX - st.outlinePx, lineY - st.outlinePx, st.outlineColor);
    composite(out, fillMask, lineX, lineY, st.color);
  }
  return true;
}

// Checks the regular face only; false can also mean that the face could not be opened or sized.
bool fontHasGlyph(uint32_t codePoint, int pixelSize) {
  TTF_Font* f = fonts().get(false, pixelSize, 0);
  return f && TTF_GlyphIsProvided32(f, codePoint) != 0;
}

}  // namespace rf::ui_detail
