#pragma once
// InstanceLaser: the laser emitter. On its first frame SpawnLaser makes the beam: a copy
// of laserTemplate (kept inactive in the scene; the copy is activated) at spawnPoint's
// position and rotation (this object's when unset), made a child of this object and kept
// in Instance. LaserScript and LaserScript2 keep the copy's LaserBeam (the harmful beam)
// and BeamEffect (its drawing; on a harmless beam the only part); either may be absent.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/fx/beam_effect.h"
#include "hazards/laser_beam.h"

class InstanceLaser : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> laserTemplate;
  rf::Ref<rf::GameObject> spawnPoint;
  rf::Ref<rf::GameObject> Instance;
  rf::Ref<LaserBeam> LaserScript;
  rf::Ref<rf::BeamEffect> LaserScript2;

  void start() override { SpawnLaser(); }
  void SpawnLaser();

  static void reflect(rf::TypeBuilder<InstanceLaser>& t) {
    t.field("laserTemplate", &InstanceLaser::laserTemplate)
        .field("spawnPoint", &InstanceLaser::spawnPoint)
        .field("Instance", &InstanceLaser::Instance)
        .field("LaserScript", &InstanceLaser::LaserScript)
        .field("LaserScript2", &InstanceLaser::LaserScript2)
        .method("SpawnLaser", &InstanceLaser::SpawnLaser);
  }
};
