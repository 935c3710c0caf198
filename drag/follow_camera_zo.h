#pragma once
// FollowCameraZo: moves its object (a camera) after a target each physics step.
//
// Desired point: the target's x, its y + plusY, the camera's own z. With clampHeight
// not 0 the camera never goes down and not above clampHeight; with either sideways
// limit not 0, x stays within [clampXneg, clampXPos]. The camera then covers
// followSpeed x step of the remaining distance (at most all of it). World positions.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class FollowCameraZo : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> target;  // nothing happens while unset
  float followSpeed = 5;           // fraction of the distance per second
  float clampHeight = 0;           // world units; 0 = no height limit
  float clampXPos = 0;             // world units
  float clampXneg = 0;             // world units
  float plusY = 0;                 // world units added to the target's height

  void fixedUpdate() override;

  static void reflect(rf::TypeBuilder<FollowCameraZo>& t);
};
