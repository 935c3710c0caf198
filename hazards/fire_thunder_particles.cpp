/*
 * Each activation starts one timed routine that ends by toggling or destroying its own object. In
 * toggle mode the reactivation runs onEnable again, which starts the next wait and closes the
 * loop.
 */
#include "hazards/fire_thunder_particles.h"

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

void EnableDisableThunderParticles::onEnable() { CheckIfAlive(); }

void EnableDisableThunderParticles::CheckIfAlive() { startRoutine(checkIfAlive()); }

rf::Routine EnableDisableThunderParticles::checkIfAlive() {
  if (!gameObject()->getComponentInChildren<rf::ParticleSystem>()) co_return;
  co_await rf::waitSeconds(delay);
  if (OnlyDeactivate) {
    // Deactivating stops this routine; coming back starts the next one.
    rf::GameObject* g = gameObject();
    g->setActive(false);
    g->setActive(true);
  } else {
    rf::destroy(gameObject());
  }
}
