#include "engine/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace rf {
namespace {

// Part of v perpendicular to the unit direction u, normalised (zero when parallel).
vec3 perpendicular(const vec3& v, const vec3& u) { return math::normalizeSafe(v - u * glm::dot(v, u)); }

}  // namespace

void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const vec3& target, const vec3* hint,
                    const vec3& fallbackBend) {
  const vec3 a = upper.position(), b = mid.position(), c = end.position();
  const float lab = glm::length(b - a), lbc = glm::length(c - b);
  if (lab < 1e-6f || lbc < 1e-6f) return;

  vec3 toTarget = target - a;
  float lat = glm::length(toTarget);
  vec3 u = lat > 1e-6f ? toTarget / lat : math::normalizeSafe(c - a);
  if (glm::dot(u, u) < 0.5f) return;
  // Reachable distances: a hair inside the straight and the fully folded chain.
  const float maxReach = (lab + lbc) * 0.99999f, minReach = std::abs(lab - lbc) * 1.00001f + 1e-6f;
  lat = std::clamp(lat, minReach, maxReach);

  vec3 bend = perpendicular((hint ? *hint : b) - a, u);
  if (glm::dot(bend, bend) < 0.5f) bend = perpendicular(fallbackBend, u);
  if (glm::dot(bend, bend) < 0.5f) bend = perpendicular(vec3(1, 0, 0), u);
  if (glm::dot(bend, bend) < 0.5f) bend = perpendicular(vec3(0, 1, 0), u);

  // Law of cosines: angle at upper between the target line and the upper bone.
  float cosA = (lab * lab + lat * lat - lbc * lbc) / (2 * lab * lat);
  cosA = std::clamp(cosA, -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  const vec3 midGoal = a + lab * (cosA * u + sinA * bend);
  const vec3 endGoal = a + lat * u;

  upper.setRotation(glm::normalize(math::fromToRotation(b - a, midGoal - a) * upper.rotation()));
  const vec3 b1 = mid.position(), c1 = end.position();
  mid.setRotation(glm::normalize(math::fromToRotation(c1 - b1, endGoal - b1) * mid.rotation()));
}

}  // namespace rf
