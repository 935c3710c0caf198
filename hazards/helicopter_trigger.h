#pragma once
// HelliTrigger: a trigger volume around a helicopter. A figure limb (tag "ragdoll")
// entering it switches on the follow camera (FollowCameraZo on mainCam), so the camera
// rides up with the figure. AirPlaneTrigger marks a plane's volume and does nothing.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class HelliTrigger : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> mainCam;  // may be unset

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<HelliTrigger>& t) { t.field("mainCam", &HelliTrigger::mainCam); }
};

class AirPlaneTrigger : public rf::Behaviour {
 public:
  static void reflect(rf::TypeBuilder<AirPlaneTrigger>& t) {}
};
