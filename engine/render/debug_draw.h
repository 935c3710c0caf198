#pragma once
// Immediate debug lines in world space (picker spheres, velocity rays). Queued lines are
// drawn by the render system for `seconds` of game time (0 = this frame only), thin and
// unlit. The queue keeps its storage, so drawing every frame does not allocate.

#include "engine/core/math.h"

namespace rf::debug {

void drawLine(const vec3& a, const vec3& b, const Color& color = Color(1, 0, 0, 1), float seconds = 0);
void drawRay(const vec3& origin, const vec3& direction, const Color& color = Color(1, 0, 0, 1),
             float seconds = 0);
// Three circles around a centre.
void drawWireSphere(const vec3& centre, float radius, const Color& color = Color(1, 0, 0, 1),
                    float seconds = 0);
void clear();

// Whether behaviours draw their debug shapes (off by default; F3 in the window toggles it).
bool enabled();
void setEnabled(bool on);

}  // namespace rf::debug
