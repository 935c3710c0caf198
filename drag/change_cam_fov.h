#pragma once
// ChangeCamFOV: fits the level camera's vertical field of view to the screen height and
// publishes the camera as GameManager::changeFOVCam.
//
// At creation (awake, before any first frame, so the walls see the fitted value): the
// screen height clamped into [minHeight, maxHeight] maps linearly onto
// [minFieldOfView, maxFieldOfView]. A range that gives no usable angle (outside
// (0, 180) degrees, e.g. an unconfigured component) is logged and leaves the camera as
// it is. A later change of the screen height (a window resize) fits it again, before
// the walls follow in their lateUpdate.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class ChangeCamFOV : public rf::Behaviour {
 public:
  float screenSize = 0;      // pixels, the screen height at creation
  float fieldOfView = 0;     // degrees, the value chosen at creation
  float minHeight = 0;       // pixels
  float maxHeight = 0;       // pixels
  float minFieldOfView = 0;  // degrees
  float maxFieldOfView = 0;  // degrees

  void awake() override;
  void update() override;

  // Clamps value into [fromMin, fromMax] and maps it linearly onto [toMin, toMax]. An
  // empty source range is a step: toMin below fromMin, toMax from there on.
  float Remap(float value, float fromMin, float fromMax, float toMin, float toMax) const;

  static void reflect(rf::TypeBuilder<ChangeCamFOV>& t);

 private:
  void fit();
};
