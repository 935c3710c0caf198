#pragma once
// SoftParticleDrag: while the primary pointer is held, pulls the SoftParticlePicker's
// picked particle (same object) toward the pointer's world point at cameraDistance in
// front of the camera. Each physics step the particle gets the force
//   m x (springForce x (P - x) - damping x v),  m = the particle's mass,
// an acceleration-shaped spring, so it holds whatever the body's mass or resolution.
// Its neighbours within grabRadius get the same pull fading to zero at that distance:
// one particle alone is held back by its links and the shape, a patch carries the body.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/softbody/soft_particle_picker.h"

namespace rf {

class SoftParticleDrag : public Behaviour {
 public:
  float springForce = 400;  // per second squared
  float damping = 20;       // per second
  float cameraDistance = 10;
  float grabRadius = 0.35f;  // world units

  void start() override;
  void fixedUpdate() override;
  // One step's pull of `particle` toward `point`.
  void pull(int particle, vec3 point);

  static void reflect(TypeBuilder<SoftParticleDrag>& t);

 private:
  SoftParticlePicker* picker_ = nullptr;
};

}  // namespace rf
