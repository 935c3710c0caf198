#pragma once
// The explosion sweep every bomb and nuke runs (bombs.h describes it). `kind` names the
// device for the break report.
#include "engine/core/math.h"

namespace hazards {

struct Explosion {
  rf::vec3 centre{0.0f};
  float searchRadius = 0;
  float forceMagnitude = 0;
  // Limbs at this distance or further are left whole. A remote detonation raises it to
  // 1000 as soon as it meets a limb it could break (written back to the device's field).
  float* closestDistance = nullptr;
  bool remote = false;
  const char* kind = "bomb";
};

// Breaks and pushes what the explosion reaches; returns the number of limbs broken.
int sweep(const Explosion& e);

}  // namespace hazards
