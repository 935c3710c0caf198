/*
 * Eases this object towards the target on two axes.
 */
#include "ragdoll/ragdoll_follow_xy.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/time.h"

void ragdollFollowXy::update() {
  if (!target) return;
  rf::Transform& own = transform();
  const rf::vec3 p = own.position();
  const rf::vec3 t = target->transform().position();
  // One fraction serves both axes: at speed 5 and a 0.02 s frame it is 0.1, so a y gap of 4 closes
  // by 0.4.
  const float k = rf::math::clamp(followSpeed * rf::Time::deltaTime(), 0.0f, 1.0f);
  if (std::abs(t.x - p.x) > xThreshold) own.setPosition({p.x + (t.x - p.x) * k, p.y, p.z});
  if (std::abs(t.y - p.y) > yThreshold) own.setPosition({p.x, p.y + (t.y - p.y) * k, p.z});
}
