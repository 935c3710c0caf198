#pragma once
// Camera component: a perspective view from its object's transform (looking along
// local +z). Screen points are pixels of the whole screen (rf::Screen), origin at the
// bottom-left, y up; a screen point's z is the distance along the camera's forward axis.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/camera_math.h"
#include "engine/render/render_frame.h"

namespace rf {

class Camera : public Component {
 public:
  enum ClearFlags : int { Sky = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int clearFlags = Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  // display colour, for SolidColor
  vec3 skyTop{0.32f, 0.55f, 0.86f};
  vec3 skyHorizon{0.84f, 0.89f, 0.95f};
  vec3 skyBottom{0.60f, 0.63f, 0.68f};
  float depth = 0;        // cameras draw in ascending depth
  int cullingMask = -1;   // bit per layer
  vec4 rect{0, 0, 1, 1};  // viewport as fractions of the screen: x, y, w, h

  // The first live camera whose object is tagged "MainCamera"; null when none.
  static Camera* main();
  // Live cameras in the order they became live.
  static const std::vector<Camera*>& allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  vec3 worldToScreenPoint(const vec3& world) const;
  // (x, y) pixels and z = distance along forward -> world point.
  vec3 screenToWorldPoint(const vec3& screen) const;
  Ray screenPointToRay(const vec2& pixel) const;
  Ray screenPointToRay(const vec3& pixel) const { return screenPointToRay(vec2(pixel)); }
  vec3 worldToViewportPoint(const vec3& world) const;
  vec3 viewportToWorldPoint(const vec3& viewport) const;
  Ray viewportPointToRay(const vec2& viewport) const;

  // The view as the renderer sees it, for the current screen size.
  CameraView view() const;
  Background background() const;

  void onEnable() override;
  void onDisable() override;
  ~Camera() override;

  static void reflect(TypeBuilder<Camera>& t);
};

}  // namespace rf
