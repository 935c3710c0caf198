#pragma once
// WobbleJellyZo: moves its object once, from the level's first frame, along
// movementCurve from its start toward start + moveOffset for `duration` seconds (the
// curve's value at elapsed / duration, clamped to 0..1, is the share of the offset), then
// puts it back exactly at the start, whatever the curve's last value.
//
// movementCurve is given as (time, value) keys, time 0..1, joined by straight segments;
// with no keys it rises and falls once (0 -> 1 at the middle -> 0).
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class WobbleJellyZo : public rf::Behaviour {
 public:
  rf::vec3 moveOffset{0.0f, 0.5f, 0.0f};
  float duration = 2;  // seconds
  std::vector<rf::vec2> movementCurve;
  rf::vec3 initialPosition{0.0f};

  void start() override;
  rf::Routine wobble();
  float curveAt(float t) const { return curve_.evaluate(t); }

  static void reflect(rf::TypeBuilder<WobbleJellyZo>& t);

 private:
  rf::AnimationCurve curve_;
};
