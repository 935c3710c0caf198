/*
 * Turns a camera component's fields and transform into a CameraView and answers size, point and
 * ray questions through it. Enabled cameras sit in a shared live list that main() and allCameras()
 * read. A new view is built on each call, so a changed field or screen size shows in the next
 * answer with no cache to refresh.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/internal/live_list.h"

namespace rf {

using Cameras = detail::LiveList<Camera>;

Camera* Camera::main() {
  for (Camera* c : Cameras::items())
    if (c->isActiveAndEnabled() && c->gameObject()->compareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Cameras::items(); }

void Camera::onEnable() { Cameras::add(this); }
void Camera::onDisable() { Cameras::remove(this); }
// Removing here too keeps a destroyed camera's pointer out of the live list.
Camera::~Camera() { Cameras::remove(this); }

CameraView Camera::view() const {
  CameraView v;
  const Transform& t = transform();
  v.position = t.position();
  v.rotation = t.rotation();
  v.fieldOfView = fieldOfView;
  v.nearClip = nearClipPlane;
  v.farClip = farClipPlane;
  v.viewport = rect;
  // At least one pixel each way, so a zero screen size still gives a usable aspect.
  v.framebuffer = {std::max(Screen::width(), 1), std::max(Screen::height(), 1)};
  return v;
}

Background Camera::background() const {
  Background b;
  // Only Sky turns the gradient on. The clear colour is copied whatever the flag is.
  b.skyGradient = clearFlags == Sky;
  b.clearColor = backgroundColor;
  b.skyTop = skyTop;
  b.skyHorizon = skyHorizon;
  b.skyBottom = skyBottom;
  return b;
}

// pixelRect() packs x, y, width and height, so z is the width and w the height.
int Camera::pixelWidth() const { return view().pixelRect().z; }
int Camera::pixelHeight() const { return view().pixelRect().w; }
float Camera::aspect() const { return view().aspect(); }

vec3 Camera::worldToScreenPoint(const vec3& world) const { return view().worldToScreenPoint(world); }
vec3 Camera::screenToWorldPoint(const vec3& screen) const { return view().screenToWorldPoint(screen); }
Ray Camera::screenPointToRay(const vec2& pixel) const { return view().screenPointToRay(pixel); }

// Rescales the screen point to the viewport's own pixels: with a left edge of 100 and a width of
// 400, screen x 300 becomes 0.5. z stays a distance.
vec3 Camera::worldToViewportPoint(const vec3& world) const {
  CameraView v = view();
  glm::ivec4 r = v.pixelRect();
  vec3 s = v.worldToScreenPoint(world);
  return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

vec3 Camera::viewportToWorldPoint(const vec3& p) const { return view().viewportToWorldPoint(p); }

Ray Camera::viewportPointToRay(const vec2& p) const {
  CameraView v = view();
  glm::ivec4 r = v.pixelRect();
  return v.screenPointToRay({r.x + p.x * r.z, r.y + p.y * r.w});
}

void Camera::reflect(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("skyTop", &Camera::skyTop)
      .field("skyHorizon", &Camera::skyHorizon)
      .field("skyBottom", &Camera::skyBottom)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .field("rect", &Camera::rect);
}

}  // namespace rf
