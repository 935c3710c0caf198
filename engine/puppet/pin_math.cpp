/*
 * Turns the gap between a body's pose and its target's into a weighted velocity change, with plain
 * values in and out and no state kept.
 */
#include "engine/puppet/pin_math.h"

#include <cmath>

namespace rf {

float pinWeightFactor(float pinWeight, float pinPow, float strength, float offsetSqr, float falloff) {
  const float p = math::clamp01(pinWeight);
  if (p <= 0 || strength <= 0) return 0;
  float w = std::pow(p, std::max(pinPow, 0.0f)) * math::clamp01(strength);
  if (falloff > 0) w /= 1 + offsetSqr * falloff;
  return math::clamp01(w);
}

vec3 rotationBetween(const quat& a, const quat& b) {
  quat d = glm::normalize(b * glm::inverse(a));
  // q and -q are the same rotation; flipping turns 270 degrees one way into 90 the other.
  if (d.w < 0) d = -d;  // the short way round
  const float s = std::sqrt(std::max(0.0f, 1 - d.w * d.w));
  // Near zero, angle / s tends to 2, while the division itself would end as 0 / 0.
  if (s < 1e-6f) return vec3(2 * d.x, 2 * d.y, 2 * d.z);  // small-angle limit
  const float angle = 2 * std::atan2(s, d.w);
  return vec3(d.x, d.y, d.z) * (angle / s);
}

PinCorrection pinCorrection(const vec3& position, const vec3& velocity, const quat& rotation,
                            const vec3& angularVelocity, const vec3& targetPosition,
                            const quat& targetRotation, float weight, float dt) {
  PinCorrection c;
  if (weight <= 0 || dt <= 0) return c;
  c.linear = weight * ((targetPosition - position) / dt - velocity);
  c.angular = weight * (rotationBetween(rotation, targetRotation) / dt - angularVelocity);
  return c;
}

}  // namespace rf
