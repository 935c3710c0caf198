/*
 * Picks two of a point's three coordinates as uv by dropping the axis where the normal is largest.
 */
#include "engine/render/material.h"

#include <cmath>

namespace rf {

glm::vec2 boxUv(const glm::vec3& p, const glm::vec3& n) {
  glm::vec3 a(std::fabs(n.x), std::fabs(n.y), std::fabs(n.z));
  // Ties go to x, then y: a normal of (1, 1, 0) yields (p.z, p.y).
  if (a.x >= a.y && a.x >= a.z) return {p.z, p.y};
  if (a.y >= a.z) return {p.x, p.z};
  return {p.x, p.y};
}

}  // namespace rf
