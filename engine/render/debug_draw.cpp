/*
 * Queues world-space line segments in one process-wide list; rays and sphere outlines are broken
 * down into drawLine() calls. The enabled flag is only stored here, so queueing works whether or
 * not it is set.
 */
#include "engine/render/debug_draw.h"

#include <cmath>

#include "engine/render/internal/debug_lines.h"

namespace rf {
namespace detail {

std::vector<DebugLine>& debugLines() {
  static std::vector<DebugLine> lines;
  return lines;
}

}  // namespace detail

namespace debug {
namespace {
bool gEnabled = false;
}  // namespace

bool enabled() { return gEnabled; }
void setEnabled(bool on) { gEnabled = on; }

void drawLine(const vec3& a, const vec3& b, const Color& color, float seconds) {
  // Zero or negative seconds are stored as 0 with the last field true; a positive time leaves that
  // field false.
  detail::debugLines().push_back({a, b, color, seconds > 0 ? seconds : 0, seconds <= 0});
}

void drawRay(const vec3& origin, const vec3& direction, const Color& color, float seconds) {
  drawLine(origin, origin + direction, color, seconds);
}

void drawWireSphere(const vec3& c, float r, const Color& color, float seconds) {
  constexpr int kSegments = 24;
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < kSegments; ++k) {
      float a0 = 6.2831853f * k / kSegments, a1 = 6.2831853f * (k + 1) / kSegments;
      auto at = [&](float a) {
        vec3 p(0);
        // Axis 0 draws in the y-z plane, axis 1 in z-x and axis 2 in x-y.
        p[(axis + 1) % 3] = std::cos(a) * r;
        p[(axis + 2) % 3] = std::sin(a) * r;
        return c + p;
      };
      drawLine(at(a0), at(a1), color, seconds);
    }
}

void clear() { detail::debugLines().clear(); }

}  // namespace debug
}  // namespace rf
