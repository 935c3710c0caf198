/*
 * Adds up beam damage and passes it on as a break.
 */
#include "hazards/laser_target.h"

#include "engine/core/game_object.h"

void LaserTarget::TakeDamage(float amount) {
  health -= amount;
  if (health > 0) return;
  // The :: names the global class, which the member of the same name hides here.
  if (!headCollisionBreak) headCollisionBreak = gameObject()->getComponent<::headCollisionBreak>();
  if (headCollisionBreak) headCollisionBreak->explodeBy("laser");
}
