/*
 * A one-way switch: a limb's entry enables the follow camera, and no code here disables it.
 */
#include "hazards/helicopter_trigger.h"

#include "drag/follow_camera_zo.h"
#include "engine/physics/collider.h"

void HelliTrigger::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("ragdoll") || !mainCam) return;
  if (auto* follow = mainCam->getComponent<FollowCameraZo>()) follow->setEnabled(true);
}
