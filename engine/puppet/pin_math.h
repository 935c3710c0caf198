#pragma once
// Pinning maths of the puppet, free of any physics type.
//
// A connected muscle is pulled toward its target as a velocity correction: with
// weight w, its centre of mass gets
//     dv = w * ((x_target - x) / dt - v)
// and its angular velocity
//     dw = w * (r / dt - omega),   r = rotation vector (axis * radians) of q_target * q^-1
// applied as velocity changes (an impulse m * dv, mass-independent), so w = 1 reaches
// the target in one step and any w in [0, 1] is stable whatever the mass.
//
//     w = clamp01(pinWeight) ^ pinPow * strength / (1 + |x_target - x|^2 * falloff)
//
// pinPow shapes the weight (pinWeight 0.55 is a firm pull with pinPow 1 and a gentle
// one with 8); the distance falloff lets a muscle flung far away fly free while one
// near its target is held.
#include "engine/core/math.h"

namespace rf {

struct PinCorrection {
  vec3 linear{0};   // velocity change, units/s
  vec3 angular{0};  // angular velocity change, rad/s
};

float pinWeightFactor(float pinWeight, float pinPow, float strength, float offsetSqr, float falloff);

PinCorrection pinCorrection(const vec3& position, const vec3& velocity, const quat& rotation,
                            const vec3& angularVelocity, const vec3& targetPosition,
                            const quat& targetRotation, float weight, float dt);

// Rotation vector (unit axis x angle in radians, angle in [0, pi]) turning a into b.
vec3 rotationBetween(const quat& a, const quat& b);

}  // namespace rf
