#pragma once
// Math conventions shared by engine and game.
//  World: x right, y up, z forward. Angles in degrees unless a name says radians.
//  Euler angles apply z, then x, then y (q = Ry * Rx * Rz); reading gives 0..360.
//  A direction shorter than kNormalizeEpsilon normalises to zero.
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rf {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using Color = glm::vec4;  // RGBA 0..1 as authored (display/sRGB); the renderer linearises for lighting

inline constexpr float kNormalizeEpsilon = 0.00001f;
inline constexpr float kDeg2Rad = 0.01745329251994329577f;
inline constexpr float kRad2Deg = 57.2957795130823208768f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

namespace math {

// Scalars.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v);
float moveTowards(float current, float target, float maxDelta);
bool approximately(float a, float b);
float repeat(float t, float length);
float pingPong(float t, float length);
float deltaAngle(float current, float target);  // shortest signed difference, degrees
float lerpAngle(float a, float b, float t);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
inline float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Vectors.
vec3 normalizeSafe(const vec3& v);
vec2 normalizeSafe(const vec2& v);
inline float magnitude(const vec3& v) { return glm::length(v); }
inline float sqrMagnitude(const vec3& v) { return glm::dot(v, v); }
inline float distance(const vec3& a, const vec3& b) { return glm::length(a - b); }
inline vec3 lerp(const vec3& a, const vec3& b, float t) { return a + (b - a) * clamp01(t); }
vec3 moveTowards(const vec3& current, const vec3& target, float maxDistanceDelta);
vec3 clampMagnitude(const vec3& v, float maxLength);
float angle(const vec3& from, const vec3& to);  // degrees, 0..180
vec3 projectOnPlane(const vec3& v, const vec3& planeNormal);
vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kInfinity);

// Rotations.
quat euler(const vec3& degrees);  // z, then x, then y
inline quat euler(float x, float y, float z) { return euler(vec3(x, y, z)); }
vec3 eulerAngles(const quat& q);  // each in 0..360
quat angleAxis(float degrees, const vec3& axis);
// Local z turns to forward; local x = up x forward. Identity for a zero forward.
quat lookRotation(const vec3& forward, const vec3& up = vec3(0, 1, 0));
quat fromToRotation(const vec3& from, const vec3& to);
quat slerp(const quat& a, const quat& b, float t);
quat rotateTowards(const quat& from, const quat& to, float maxDegreesDelta);
float angle(const quat& a, const quat& b);  // degrees
inline quat identity() { return quat(1, 0, 0, 0); }

inline vec3 forward(const quat& q) { return q * vec3(0, 0, 1); }
inline vec3 up(const quat& q) { return q * vec3(0, 1, 0); }
inline vec3 right(const quat& q) { return q * vec3(1, 0, 0); }

}  // namespace math
}  // namespace rf
