/*
 * Takes over the effect's casting at start, then makes one cast per update and turns a limb hit
 * into damage.
 */
#include "hazards/laser_beam.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "hazards/laser_target.h"

void LaserBeam::start() {
  effect_ = gameObject()->getComponent<rf::BeamEffect>();
  if (effect_) effect_->autoCast = false;
}

void LaserBeam::update() {
  if (!effect_ || effect_->isFadingOut()) return;
  rf::RaycastHit hit;
  if (!effect_->cast(MaxLength, hit) || !hit.collider) return;
  rf::GameObject& g = *hit.collider->gameObject();
  if (!g.compareTag("ragdoll")) return;
  // Frame time makes the damage per second: 30 over a 0.02 s frame takes 0.6.
  if (auto* target = g.getComponent<LaserTarget>()) target->TakeDamage(float(damageOverTime) * rf::Time::deltaTime());
}
