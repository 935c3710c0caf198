/*
 * Places one play-area wall, picked by its object's tag, against the edge of the camera's view,
 * and places it again when the screen size changes. The start pass must find the camera and the
 * figure first, because placing uses the depth and figure z stored there. placedWidth_ doubles as
 * a switch: while it is 0, the per-frame check does nothing.
 */
#include "drag/boundary_wall.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace {

// Screen pixels per canvas unit of the interface.
float interfaceScale() {
  if (const rf::Canvas* c = rf::findObjectOfType<rf::Canvas>()) return c->scaleFactor();
  const rf::Canvas layout;
  return rf::Canvas::scaleFactorFor(
      rf::vec2(static_cast<float>(rf::Screen::width()), static_cast<float>(rf::Screen::height())),
      layout.referenceResolution, layout.matchWidthOrHeight);
}

}  // namespace

rf::vec2 boundaryWall::visibleHalfExtents(float depth, float fieldOfViewDegrees, int width, int height) {
  // The factor turns degrees into radians. At depth 10 with 60 degrees, h = 10 * tan(30°) = 5.77,
  // and a 1920 x 1080 screen gives w = 10.26. The height comes first in the result, so callers
  // read x for vertical and y for horizontal.
  const float h = depth * std::tan(fieldOfViewDegrees * 0.5f * 0.017453292f);
  const float w = height > 0 ? h * (static_cast<float>(width) / static_cast<float>(height)) : 0.0f;
  return {h, w};
}

void boundaryWall::start() {
  rf::GameObject* cameraObject = rf::GameObject::findWithTag("MainCamera");
  mainCamera = cameraObject ? cameraObject->getComponent<rf::Camera>() : nullptr;
  ragdoll = rf::GameObject::findWithTag("ragdoll");
  if (!mainCamera || !ragdoll) {
    rf::log::warn("boundaryWall on '{}': no {} found; the wall stays where it is", name(),
                  !mainCamera ? "camera tagged MainCamera" : "object tagged ragdoll");
    // placedWidth_ is still 0 here, so lateUpdate never calls place() without a camera.
    return;
  }
  figureZ_ = ragdoll->transform().position().z;
  distanceToMeasure = std::fabs(figureZ_ - mainCamera->transform().position().z);
  place();
}

void boundaryWall::lateUpdate() {
  if (placedWidth_ == 0 || !mainCamera) return;
  if (rf::Screen::width() != placedWidth_ || rf::Screen::height() != placedHeight_) place();
}

void boundaryWall::place() {
  placedWidth_ = rf::Screen::width();
  placedHeight_ = rf::Screen::height();
  const rf::vec3 cam = mainCamera->transform().position();
  const rf::vec2 hw =
      visibleHalfExtents(distanceToMeasure - depthReach, mainCamera->fieldOfView, placedWidth_, placedHeight_);
  rf::Transform& t = transform();
  rf::vec3 p = t.position();
  if (compareTag("rightWall")) {
    p.x = hw.y - limbRadius;
  } else if (compareTag("leftWall")) {
    p.x = -hw.y + limbRadius;
  } else if (compareTag("topWall")) {
    // Canvas units times scale are pixels; divided by the screen height they are a share of the
    // visible height 2 * hw.x. A bar of 100 units at scale 1.08 on 1080 pixels is a tenth, or 1
    // world unit when hw.x is 5.
    const float bar = placedHeight_ > 0
                          ? interfaceBarHeight * interfaceScale() / static_cast<float>(placedHeight_) * 2 * hw.x
                          : 0.0f;
    p.y = cam.y + hw.x - bar - limbRadius;
  } else if (compareTag("frontWall")) {
    p.z = figureZ_ - depthReach;
  } else if (compareTag("backWall")) {
    p.z = figureZ_ + depthReach;
  } else {
    // Undoes the size recorded above, so lateUpdate skips this object from now on.
    placedWidth_ = 0;  // nothing of ours to follow
    return;
  }
  t.setPosition(p);
}

void boundaryWall::reflect(rf::TypeBuilder<boundaryWall>& t) {
  t.field("mainCamera", &boundaryWall::mainCamera)
      .field("distanceToMeasure", &boundaryWall::distanceToMeasure)
      .field("ragdoll", &boundaryWall::ragdoll)
      .field("depthReach", &boundaryWall::depthReach)
      .field("limbRadius", &boundaryWall::limbRadius)
      .field("interfaceBarHeight", &boundaryWall::interfaceBarHeight);
}
