#pragma once
// Storage behind rf::debug, read and aged by the render system.

#include <vector>

#include "engine/core/math.h"

namespace rf::detail {

struct DebugLine {
  vec3 a, b;
  Color color;
  float secondsLeft;
  bool oneFrame;
};

std::vector<DebugLine>& debugLines();

}  // namespace rf::detail
