/*
 * Maps the screen height to a vertical field of view and writes it to the camera on the same
 * object, once at creation and again whenever the height differs from the stored screenSize.
 */
#include "drag/change_cam_fov.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/game_manager.h"

float ChangeCamFOV::Remap(float value, float fromMin, float fromMax, float toMin, float toMax) const {
  // Written as a negation so that a NaN bound also lands here and not in the division below.
  if (!(fromMax > fromMin)) return value < fromMin ? toMin : toMax;  // a step, not 0/0
  const float v = rf::math::clamp(value, fromMin, fromMax);
  // With heights 1000 to 2000 and angles 60 to 80, a height of 1500 gives 60 + 20 * 500 / 1000 =
  // 70.
  return toMin + (toMax - toMin) * (v - fromMin) / (fromMax - fromMin);
}

void ChangeCamFOV::awake() {
  GameManager::changeFOVCam = gameObject()->getComponent<rf::Camera>();
  fit();
}

void ChangeCamFOV::update() {
  if (static_cast<float>(rf::Screen::height()) != screenSize) fit();
}

void ChangeCamFOV::fit() {
  rf::Camera* cam = gameObject()->getComponent<rf::Camera>();
  // Stored before the early returns, so a missing camera or an unusable angle is logged once per
  // height and not on every update.
  screenSize = static_cast<float>(rf::Screen::height());
  fieldOfView = Remap(screenSize, minHeight, maxHeight, minFieldOfView, maxFieldOfView);
  if (!cam) {
    rf::log::warn("ChangeCamFOV on '{}': no Camera on the object", name());
    return;
  }
  if (!(fieldOfView > 0 && fieldOfView < 180)) {
    rf::log::error(
        "ChangeCamFOV on '{}': minFieldOfView/maxFieldOfView give {} degrees for a {} px screen; "
        "the camera keeps {}",
        name(), fieldOfView, screenSize, cam->fieldOfView);
    return;
  }
  cam->fieldOfView = fieldOfView;
}

void ChangeCamFOV::reflect(rf::TypeBuilder<ChangeCamFOV>& t) {
  t.field("screenSize", &ChangeCamFOV::screenSize)
      .field("fieldOfView", &ChangeCamFOV::fieldOfView)
      .field("minHeight", &ChangeCamFOV::minHeight)
      .field("maxHeight", &ChangeCamFOV::maxHeight)
      .field("minFieldOfView", &ChangeCamFOV::minFieldOfView)
      .field("maxFieldOfView", &ChangeCamFOV::maxFieldOfView);
}
