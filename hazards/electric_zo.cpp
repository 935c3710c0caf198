/*
 * Turns a figure's touch into a single discharge. Collisions and trigger entries both lead to
 * electricute(), which runs the shared limb sweep and leaves the look of the spark to the derived
 * class.
 */
#include "hazards/electric_zo.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "hazards/electric_limb_sweep.h"

void ElectricHazard::electricute() {
  if (!isElectricuted) {
    LimbSweep sweep{searchRadius, closestDistance, forceMagnitude, breakKind()};
    sweepLimbs(transform().position(), sweep, hits_, [this](rf::GameObject& limb) {
      // Runs for each limb found, but the counter stops it once above 0; starting at -1, it would
      // let two limbs spark.
      if (particleEffLimit > 0) return;
      showSpark(limb);
      ++particleEffLimit;
    });
  }
  isElectricuted = true;
}

void ElectricHazard::onCollisionEnter(const rf::Collision& c) {
  if (c.gameObject && c.gameObject->compareTag("ragdoll")) electricute();
}

void ElectricHazard::onTriggerEnter(rf::Collider& other) {
  if (other.compareTag("ragdoll")) electricute();
}

void SocketElectricZo::showSpark(rf::GameObject& limb) {
  if (!sparkTemplate) return;
  rf::GameObject* spark = rf::instantiate(sparkTemplate.get(), limb.transform().position(), rf::quat(1, 0, 0, 0));
  if (!spark) return;
  // The copy comes from a template kept inactive, so it is switched on before its effects play.
  spark->setActive(true);
  for (rf::ParticleSystem* p : spark->getComponentsInChildren<rf::ParticleSystem>()) p->play();
}

void TowerElectricZo::showSpark(rf::GameObject&) {
  if (electricParticles) electricParticles->setActive(true);
}
