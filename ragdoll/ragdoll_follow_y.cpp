/*
 * Eases this object towards the target's height.
 */
#include "ragdoll/ragdoll_follow_y.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/time.h"

void RagdollFollowY::update() {
  if (!target) return;
  rf::Transform& own = transform();
  const rf::vec3 p = own.position();
  const float dy = target->transform().position().y - p.y;
  if (std::abs(dy) <= yThreshold) return;
  // At speed 2 and a 0.02 s frame this is 0.04 of the remaining gap, so the motion slows as it
  // nears the target.
  const float k = rf::math::clamp(followSpeed * rf::Time::deltaTime(), 0.0f, 1.0f);
  own.setPosition({p.x, p.y + dy * k, p.z});
}
