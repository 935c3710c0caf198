/*
 * Copies the template, parents the copy, then activates it and stores its parts. Each further
 * SpawnLaser call adds another beam and points the references at the newest.
 */
#include "hazards/laser_instance.h"

#include "engine/core/world.h"

void InstanceLaser::SpawnLaser() {
  if (!laserTemplate) return;
  const rf::Transform& at = spawnPoint ? spawnPoint->transform() : transform();
  rf::GameObject* beam = rf::instantiate(laserTemplate.get(), at.position(), at.rotation());
  if (!beam) return;
  beam->transform().setParent(&transform(), true);
  beam->setActive(true);
  Instance = beam;
  LaserScript = beam->getComponent<LaserBeam>();
  LaserScript2 = beam->getComponent<rf::BeamEffect>();
}
