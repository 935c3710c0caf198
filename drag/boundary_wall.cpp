#include "drag/boundary_wall.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

rf::vec2 boundaryWall::visibleHalfExtents(float depth, float fieldOfViewDegrees, int width, int height) {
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
    return;
  }
  const rf::vec3 cam = mainCamera->transform().position();
  distanceToMeasure = std::fabs(ragdoll->transform().position().z - cam.z);
  const rf::vec2 hw = visibleHalfExtents(distanceToMeasure, mainCamera->fieldOfView, rf::Screen::width(),
                                         rf::Screen::height());
  rf::Transform& t = transform();
  rf::vec3 p = t.position();
  if (compareTag("rightWall")) {
    p.x = hw.y;
  } else if (compareTag("leftWall")) {
    p.x = -hw.y;
  } else if (compareTag("topWall")) {
    p.y = cam.y + hw.x;
  } else {
    return;
  }
  t.setPosition(p);
}

void boundaryWall::reflect(rf::TypeBuilder<boundaryWall>& t) {
  t.field("mainCamera", &boundaryWall::mainCamera)
      .field("distanceToMeasure", &boundaryWall::distanceToMeasure)
      .field("ragdoll", &boundaryWall::ragdoll);
}
