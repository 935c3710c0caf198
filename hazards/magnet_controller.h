#pragma once
// MagneticControllerZo: pulls every figure limb within magnetRadius toward the magnet.
//
// Each frame one sphere query around the magnet; each collider tagged "ragdoll" with a
// body on its own object gets a continuous force toward the centre of
//   (v / d) * (magnetF / d) * frame time * 1000,   v = magnet - limb, d = |v|,
// so the pull falls off as 1/d and follows the frame time. A limb at the centre
// (d <= 0.001) is left alone; a body with two tagged colliders is pulled twice.
// It runs whenever its object is active: the treadmill switches it on and off.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {
class Collider;
}

class MagneticControllerZo : public rf::Behaviour {
 public:
  float magnetF = 10;
  float magnetRadius = 5;

  void update() override { ApplyMagnetForce(); }
  void ApplyMagnetForce();

  static void reflect(rf::TypeBuilder<MagneticControllerZo>& t) {
    t.field("magnetF", &MagneticControllerZo::magnetF)
        .field("magnetRadius", &MagneticControllerZo::magnetRadius)
        .method("ApplyMagnetForce", &MagneticControllerZo::ApplyMagnetForce);
  }

 private:
  std::vector<rf::Collider*> hits_;  // kept between frames: no allocation once warm
};
