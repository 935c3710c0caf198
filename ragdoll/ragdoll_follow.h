#pragma once
// ragdollFollow: moves its object after `target` on x only, with a dead zone. Every
// frame, when the gap on x is strictly larger than xThreshold, it closes the fraction
// clamp(followSpeed * dt, 0, 1) of it. y and z stay where they are. World positions,
// scaled game time.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class ragdollFollow : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> target;
  float followSpeed = 5;
  float xThreshold = 0.5f;

  void update() override;

  static void reflect(rf::TypeBuilder<ragdollFollow>& t) {
    t.field("target", &ragdollFollow::target)
        .field("followSpeed", &ragdollFollow::followSpeed)
        .field("xThreshold", &ragdollFollow::xThreshold);
  }
};
