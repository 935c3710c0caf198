/*
 * Implements the scalar, vector and rotation helpers on top of glm. Degenerate input such as a
 * zero direction gets a defined result: normalizeSafe returns exact zero, which the rotation
 * builders test for to fall back to identity. Angle helpers build on repeat, which wraps negative
 * values upwards.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace rf::math {

float inverseLerp(float a, float b, float v) {
  // Avoids dividing by zero. A reversed range works: (20, 10, 15) gives 0.5.
  if (a == b) return 0.0f;
  return clamp01((v - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

bool approximately(float a, float b) {
  // Relative tolerance with a floor of about 9.5e-7, so values near zero can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}

// floor rounds down, so repeat(-90, 360) is 270; the clamp absorbs rounding at the ends.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }

float pingPong(float t, float length) {
  // With t = 5 and length = 3, t stays 5 in the period of 6 and the result is 3 - 2 = 1.
  t = repeat(t, length * 2);
  return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
  // From 10 to 350 this is 340, which becomes -20. A half turn comes out as +180.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// Critically damped spring. velocity is state the caller must keep between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance still to cover limits the speed; with the default infinite maxSpeed it
  // changes nothing.
  change = clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True once the step reaches or passes the real target from either side; it then lands on the
  // target with zero velocity.
  if ((original - current > 0.0f) == (out > original)) {
    out = original;
    velocity = (out - original) / std::max(dt, 1e-6f);
  }
  return out;
}

vec3 normalizeSafe(const vec3& v) {
  float len = glm::length(v);
  return len > kNormalizeEpsilon ? v / len : vec3(0);
}

vec2 normalizeSafe(const vec2& v) {
  float len = glm::length(v);
  return len > kNormalizeEpsilon ? v / len : vec2(0);
}

vec3 moveTowards(const vec3& current, const vec3& target, float maxDistanceDelta) {
  vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistanceDelta || len == 0.0f) return target;
  return current + d / len * maxDistanceDelta;
}

vec3 clampMagnitude(const vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

float angle(const vec3& from, const vec3& to) {
  float denom = std::sqrt(sqrMagnitude(from) * sqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  return std::acos(clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

vec3 projectOnPlane(const vec3& v, const vec3& n) {
  float sq = glm::dot(n, n);
  if (sq < 1e-15f) return v;
  // Dividing by the squared length means n need not be a unit vector.
  return v - n * (glm::dot(v, n) / sq);
}

vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  vec3 out;
  // Axes are damped separately, so maxSpeed limits each one, not the length of the motion.
  for (int i = 0; i < 3; ++i)
    out[i] = smoothDamp(current[i], target[i], velocity[i], smoothTime, dt, maxSpeed);
  return out;
}

quat euler(const vec3& d) {
  quat qx = glm::angleAxis(d.x * kDeg2Rad, vec3(1, 0, 0));
  quat qy = glm::angleAxis(d.y * kDeg2Rad, vec3(0, 1, 0));
  quat qz = glm::angleAxis(d.z * kDeg2Rad, vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0.0f;  // keep -0.0001 from reading back as 359.9999
  return r;
}
}  // namespace

vec3 eulerAngles(const quat& qIn) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  auto M = [&](int r, int c) { return m[c][r]; };  // glm is column-major
  // M = Ry * Rx * Rz, so M(1,2) = -sin(x).
  float sx = clamp(-M(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(M(0, 2), M(2, 2));
    z = std::atan2(M(1, 0), M(1, 1));
  } else {  // gimbal lock: fold z into y
    z = 0.0f;
    // Near x = 90 or -90, y and z turn about the same axis and only their combination is known:
    // euler (90, 30, 10) reads back as (90, 20, 0).
    y = std::atan2(-M(2, 0), M(0, 0));
  }
  return vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

quat angleAxis(float degrees, const vec3& axis) {
  vec3 a = normalizeSafe(axis);
  if (a == vec3(0)) return identity();
  return glm::angleAxis(degrees * kDeg2Rad, a);
}

quat lookRotation(const vec3& forwardIn, const vec3& upIn) {
  vec3 f = normalizeSafe(forwardIn);
  if (f == vec3(0)) return identity();
  vec3 x = glm::cross(upIn, f);
  if (glm::length(x) < kNormalizeEpsilon) {
    // up parallel to forward: pick any perpendicular so the result is still valid
    x = glm::cross(std::fabs(f.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0), f);
  }
  x = glm::normalize(x);
  // Recomputed from f and x, so upIn need not be perpendicular to forward.
  vec3 y = glm::cross(f, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, f)));
}

quat fromToRotation(const vec3& from, const vec3& to) {
  vec3 a = normalizeSafe(from), b = normalizeSafe(to);
  if (a == vec3(0) || b == vec3(0)) return identity();
  return glm::rotation(a, b);
}

quat slerp(const quat& a, const quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

float angle(const quat& a, const quat& b) {
  // q and -q are the same rotation, hence fabs. Rotations within about 0.16 degrees count as
  // equal, which makes rotateTowards snap to its goal.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

quat rotateTowards(const quat& from, const quat& to, float maxDegreesDelta) {
  float total = angle(from, to);
  if (total == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; min prevents overshoot.
  return glm::slerp(from, to, std::min(1.0f, maxDegreesDelta / total));
}

}  // namespace rf::math
