/*
 * Eases this object towards the target's x.
 */
#include "ragdoll/ragdoll_follow.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/time.h"

void ragdollFollow::update() {
  if (!target) return;
  rf::Transform& own = transform();
  const rf::vec3 p = own.position();
  const float dx = target->transform().position().x - p.x;
  if (std::abs(dx) <= xThreshold) return;
  // At speed 5 and a 0.02 s frame k is 0.1, so a gap of 2 closes by 0.2. The upper clamp keeps a
  // long frame from overshooting.
  const float k = rf::math::clamp(followSpeed * rf::Time::deltaTime(), 0.0f, 1.0f);
  own.setPosition({p.x + dx * k, p.y, p.z});
}
