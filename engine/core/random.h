#pragma once
// Seeded random numbers shared by the whole run (--seed). Deterministic for a seed: the
// stream starts again from the seed at every scene load (restart), so a level draws the
// same numbers whatever ran before it.
#include <cstdint>

#include "engine/core/math.h"

namespace rf {

class Random {
 public:
  static void seed(uint64_t s);
  static void restart();  // from the last seed given
  static float value();                      // 0..1 inclusive
  static float range(float min, float max);  // min..max inclusive
  static int range(int min, int max);        // min..max-1; min when max <= min
  static vec3 insideUnitSphere();
  static vec3 onUnitSphere();
  static vec2 insideUnitCircle();
};

}  // namespace rf
