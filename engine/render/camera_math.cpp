/*
 * Does the camera's projection math along two paths. view() and projection() build GL matrices,
 * while the point and ray methods work straight from the vertical field of view in a space where
 * +z is forward. Both take their aspect from pixelRect(), the viewport rounded to whole pixels.
 */
#include "engine/render/camera_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace rf {

glm::ivec4 CameraView::pixelRect() const {
  const float fw = float(std::max(framebuffer.x, 1)), fh = float(std::max(framebuffer.y, 1));
  int x = int(std::lround(viewport.x * fw)), y = int(std::lround(viewport.y * fh));
  // Width and height never fall below 1, which keeps aspect() and the divisions by the rectangle's
  // size away from zero.
  int w = std::max(1, int(std::lround(viewport.z * fw)));
  int h = std::max(1, int(std::lround(viewport.w * fh)));
  return {x, y, w, h};
}

float CameraView::aspect() const {
  glm::ivec4 r = pixelRect();
  return float(r.z) / float(r.w);
}

glm::mat4 CameraView::view() const {
  // Inverse of the camera's rigid transform, then mirror z into GL's convention.
  glm::mat4 invRot = glm::mat4_cast(glm::conjugate(rotation));
  glm::mat4 lh = invRot * glm::translate(glm::mat4(1), -position);
  // GL looks down -z, so a point 5 units ahead ends up at z = -5.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * lh;
}

glm::mat4 CameraView::projection() const {
  float n = std::max(nearClip, 1e-4f);
  // Keeps far beyond near, since the perspective matrix divides by their difference.
  float f = std::max(farClip, n * 1.001f);
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect(), n, f);
}

glm::vec3 CameraView::worldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 local = glm::conjugate(rotation) * (world - position);
  glm::ivec4 r = pixelRect();
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  float z = local.z;
  // Avoids dividing by zero for a point in the camera's own plane. The returned z is the unchanged
  // one, and it is negative behind the camera.
  float safeZ = std::fabs(z) < 1e-7f ? 1e-7f : z;
  // With a 90 degree field of view t is 1, so at aspect 1 a local point (1, 0, 2) gives ndcX 0.5,
  // three quarters across the viewport.
  float ndcX = local.x / (safeZ * t * aspect());
  float ndcY = local.y / (safeZ * t);
  return {r.x + (ndcX * 0.5f + 0.5f) * r.z, r.y + (ndcY * 0.5f + 0.5f) * r.w, z};
}

glm::vec3 CameraView::screenToWorldPoint(const glm::vec3& screen) const {
  glm::ivec4 r = pixelRect();
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  float ndcX = (screen.x - r.x) / r.z * 2.0f - 1.0f;
  float ndcY = (screen.y - r.y) / r.w * 2.0f - 1.0f;
  glm::vec3 local(ndcX * t * aspect(), ndcY * t, 1.0f);
  return position + rotation * (local * screen.z);
}

Ray CameraView::screenPointToRay(const glm::vec2& pixel) const {
  Ray ray;
  ray.origin = screenToWorldPoint({pixel, nearClip});
  // The direction comes from a point at depth 1, not from the origin on the near plane, so it
  // holds even when nearClip is 0.
  glm::vec3 d = screenToWorldPoint({pixel, 1.0f}) - position;
  ray.direction = glm::normalize(d);
  return ray;
}

glm::vec3 CameraView::viewportToWorldPoint(const glm::vec3& p) const {
  glm::ivec4 r = pixelRect();
  return screenToWorldPoint({r.x + p.x * r.z, r.y + p.y * r.w, p.z});
}

}  // namespace rf
