#pragma once
// ConstantForce: adds its forces to the Rigidbody on the same object at every
// physics step, as continuous forces (ForceMode::Force). Relative values are in
// the body's local axes. Changes take effect at the next step.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class PhysicsSystem;

class ConstantForce : public Component {
 public:
  ~ConstantForce() override;

  vec3 force{0.0f};
  vec3 relativeForce{0.0f};
  vec3 torque{0.0f};
  vec3 relativeTorque{0.0f};

  void onEnable() override;
  void onDisable() override;
  static void reflect(TypeBuilder<ConstantForce>& t);

 private:
  friend class PhysicsSystem;
  void apply();
  PhysicsSystem* system_ = nullptr;
};

}  // namespace rf
