/*
 * Runs an endless routine that spawns before it waits, so a 3 s interval gives copies at about 0,
 * 3 and 6 s.
 */
#include "hazards/spawner_carinitiate_zo.h"

#include "engine/core/world.h"

void CarinitiateZo::start() { startRoutine(SpawnObject()); }

rf::Routine CarinitiateZo::SpawnObject() {
  for (;;) {
    spawnOne();
    co_await rf::waitSeconds(spawnInterval);
  }
}

void CarinitiateZo::spawnOne() {
  // A missing template skips only this copy; the routine keeps running and tries again after the
  // interval.
  if (!objectToInstantiate) return;
  const rf::quat rotation = rf::math::euler({rotationAngle, 180, 0});
  if (rf::GameObject* copy = rf::instantiate(objectToInstantiate.get(), transform().position(), rotation))
    copy->setActive(true);
}
