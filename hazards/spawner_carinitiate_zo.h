#pragma once
// CarinitiateZo: sends out a copy of objectToInstantiate (a template kept inactive in the
// scene; each copy is activated) on its first frame and then every spawnInterval seconds
// (scaled), for as long as its object stays active. Each copy starts at the spawner's
// position turned rotationAngle degrees about x and 180 about y (engine Euler order), at
// the scene's root. The copies move on their own and are never removed by the spawner.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class CarinitiateZo : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> objectToInstantiate;
  float spawnInterval = 3;  // seconds
  float rotationAngle = 45;  // degrees about x

  void start() override;
  rf::Routine SpawnObject();
  void spawnOne();

  static void reflect(rf::TypeBuilder<CarinitiateZo>& t) {
    t.field("objectToInstantiate", &CarinitiateZo::objectToInstantiate)
        .field("spawnInterval", &CarinitiateZo::spawnInterval)
        .field("rotationAngle", &CarinitiateZo::rotationAngle)
        .method("spawnOne", &CarinitiateZo::spawnOne);
  }
};
