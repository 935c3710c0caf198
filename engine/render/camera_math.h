#pragma once
// Perspective camera maths shared by the renderer and rf::Camera.
//
// World is left-handed: x right, y up, z forward. A camera looks along its local +z with
// local +x to the screen's right. Screen points are pixels with the origin at the
// bottom-left of the whole framebuffer, y up; z of a screen point is the distance along the
// camera's forward axis (not along the ray).

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace rf {

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 point(float t) const { return origin + direction * t; }
};

struct CameraView {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  glm::vec4 viewport{0, 0, 1, 1};    // x, y, w, h as fractions of the framebuffer
  glm::ivec2 framebuffer{540, 960};  // pixels

  glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }

  // Pixel rectangle of the viewport: x, y (bottom-left), width, height; at least 1x1.
  glm::ivec4 pixelRect() const;
  float aspect() const;

  // GL-ready matrices (right-handed clip space, depth -1..1). view() flips z so that the
  // camera's forward maps to GL's -z and world +x stays screen right.
  glm::mat4 view() const;
  glm::mat4 projection() const;
  glm::mat4 viewProjection() const { return projection() * view(); }

  // World point -> (pixel x, pixel y, distance along forward). Points behind the camera
  // get a negative z; their x, y are mirrored as in any projection.
  glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
  // (pixel x, pixel y, distance d along forward) -> world point.
  glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
  // Ray from the near plane through the pixel, direction unit length.
  Ray screenPointToRay(const glm::vec2& pixel) const;
  // Viewport point: (0,0) bottom-left of the viewport, (1,1) top-right.
  glm::vec3 viewportToWorldPoint(const glm::vec3& viewportPoint) const;
};

}  // namespace rf
