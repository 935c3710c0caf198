/*
 * Disables the follow component on the referenced object from a trigger callback, doing nothing
 * when the tag, the reference or the component is missing.
 */
#include "drag/set_cam_position.h"

#include "drag/follow_camera_zo.h"
#include "engine/physics/collider.h"

void SetCamPosition::onTriggerEnter(rf::Collider& other) {
  if (!other.gameObject()->compareTag("ragdoll") || !originalCamPos) return;
  if (auto* follow = originalCamPos->getComponent<FollowCameraZo>()) follow->setEnabled(false);
}

void SetCamPosition::reflect(rf::TypeBuilder<SetCamPosition>& t) {
  t.field("originalCamPos", &SetCamPosition::originalCamPos);
}
