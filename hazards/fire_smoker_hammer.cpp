/*
 * Plays a particle effect on a breaker's entry, through a method also registered by name.
 */
#include "hazards/fire_smoker_hammer.h"

#include "engine/physics/collider.h"

void SmokerHammerEmitterZo::onTriggerEnter(rf::Collider& other) {
  if (other.compareTag("breaker")) EnableParticleEffect();
}

void SmokerHammerEmitterZo::EnableParticleEffect() {
  if (particleEffect) particleEffect->play();
}
