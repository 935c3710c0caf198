#pragma once
// RagdollFollowY: moves its object after `target` on y only, with a dead zone. Every
// frame, when the gap on y is strictly larger than yThreshold, it closes the fraction
// clamp(followSpeed * dt, 0, 1) of it. x and z stay where they are.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class RagdollFollowY : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> target;
  float followSpeed = 2;
  float yThreshold = 0.01f;

  void update() override;

  static void reflect(rf::TypeBuilder<RagdollFollowY>& t) {
    t.field("target", &RagdollFollowY::target)
        .field("followSpeed", &RagdollFollowY::followSpeed)
        .field("yThreshold", &RagdollFollowY::yThreshold);
  }
};
