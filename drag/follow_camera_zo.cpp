/*
 * Each physics step turns the target's position into a desired point, limits its height and x,
 * then moves the camera part of the way there.
 */
#include "drag/follow_camera_zo.h"

#include "engine/core/math.h"
#include "engine/core/time.h"

void FollowCameraZo::fixedUpdate() {
  if (!target) return;
  rf::Transform& t = transform();
  const rf::vec3 current = t.position();
  const rf::vec3 aim = target->transform().position();
  rf::vec3 desired(aim.x, aim.y + plusY, current.z);
  if (clampHeight != 0) {
    // The camera's current height acts as the lower limit: at height 3 with clampHeight 10, a
    // wanted 1 becomes 3 and a wanted 12 becomes 10.
    if (desired.y < current.y)
      desired.y = current.y;
    else if (desired.y > clampHeight)
      desired.y = clampHeight;
  }
  if (clampXPos != 0 || clampXneg != 0) {
    if (desired.x < clampXneg)
      desired.x = clampXneg;
    else if (desired.x > clampXPos)
      desired.x = clampXPos;
  }
  // followSpeed 5 with a 0.02 s step gives k = 0.1; the clamp stops a large product from
  // overshooting.
  const float k = rf::math::clamp01(followSpeed * rf::Time::fixedDeltaTime());
  t.setPosition(current + k * (desired - current));
}

void FollowCameraZo::reflect(rf::TypeBuilder<FollowCameraZo>& t) {
  t.field("target", &FollowCameraZo::target)
      .field("followSpeed", &FollowCameraZo::followSpeed)
      .field("clampHeight", &FollowCameraZo::clampHeight)
      .field("clampXPos", &FollowCameraZo::clampXPos)
      .field("clampXneg", &FollowCameraZo::clampXneg)
      .field("plusY", &FollowCameraZo::plusY);
}
