#pragma once
// ConstantForceApplyZo: drives the engine's ConstantForce on the same object with
// forceMagnitude x forceDirection (normalised; zero below a length of 0.00001), set on
// the first frame and again every frame, so changing either field in play takes effect
// on the next frame. The ConstantForce applies it at every physics step.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/physics/constant_force.h"

class ConstantForceApplyZo : public rf::Behaviour {
 public:
  float forceMagnitude = 1000;
  rf::vec3 forceDirection{0, 0, 1};
  rf::Ref<rf::ConstantForce> steadyForce;  // the object's own, taken on the first frame

  void start() override;
  void update() override;

  static void reflect(rf::TypeBuilder<ConstantForceApplyZo>& t) {
    t.field("forceMagnitude", &ConstantForceApplyZo::forceMagnitude)
        .field("forceDirection", &ConstantForceApplyZo::forceDirection)
        .field("steadyForce", &ConstantForceApplyZo::steadyForce);
  }

 private:
  void applyForce();
};
