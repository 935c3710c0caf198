#pragma once
// Small value types of the interface layer.

#include "engine/core/math.h"

namespace rf {

// An axis-aligned rectangle; for screen rects: pixels, origin bottom-left, y up, (x, y)
// the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect fromMinMax(vec2 mn, vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  vec2 min() const { return {x, y}; }
  vec2 max() const { return {x + width, y + height}; }
  vec2 size() const { return {width, height}; }
  vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open on the max side, so neighbouring rects never both contain a point.
  bool contains(vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

// Where text sits in its rect. Stored as an int in scene files (0..8, row by row from
// the top: UpperLeft = 0, MiddleCenter = 4, LowerRight = 8).
enum class TextAnchor : int {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

inline int anchorColumn(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
inline int anchorRow(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 top, 1 middle, 2 bottom

// Where a block of `size` sits when anchored inside `rect`, snapped to whole pixels;
// `pad` (an outline's width) lets the block overhang the rect's edges by that much.
Rect anchoredBlock(const Rect& rect, vec2 size, float pad, TextAnchor anchor);

}  // namespace rf
