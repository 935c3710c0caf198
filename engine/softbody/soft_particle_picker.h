#pragma once
// SoftParticlePicker: at each touch start (the primary pointer going down), the ray from
// the camera through the pointer is tested against every particle of `softBody`, each a
// sphere of particleRadius x radiusScale. closestDistance is reset to the largest float
// and then holds the squared distance between the ray and the nearest particle the ray
// passes through (in front of the camera); pickedParticle is that particle, or -1 (of
// particles on one line of sight, the one nearer the camera).
// Release sets pickedParticle to -1 and leaves closestDistance for the drag controllers.
// Runs in the frame update, so controllers reading it after the updates see this touch.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/softbody/soft_body.h"

namespace rf {

class SoftParticlePicker : public Behaviour {
 public:
  static constexpr float kNone = 3.4028235e38f;  // the largest finite float
  Ref<SoftBody> softBody;
  Ref<Camera> camera;           // the main camera when unset
  float particleRadius = 0.1f;  // world units
  float radiusScale = 1;
  float closestDistance = kNone;
  int pickedParticle = -1;

  void start() override;
  void update() override;
  // The pick for a ray (origin, unit direction); sets the two results.
  void pick(vec3 origin, vec3 direction);

  static void reflect(TypeBuilder<SoftParticlePicker>& t);
};

}  // namespace rf
