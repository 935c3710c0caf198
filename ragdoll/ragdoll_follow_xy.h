#pragma once
// ragdollFollowXy: follows `target` on x and y, each with its own dead zone.
//
// Both steps of a frame start from the position read at the top of the frame, so when
// both gaps are outside their dead zones the vertical step writes the old x back and
// only the vertical move survives; the horizontal catch-up resumes on the first frame
// the vertical gap is inside yThreshold. Camera rigs rely on this "height first" feel.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class ragdollFollowXy : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> target;
  float followSpeed = 5;
  float xThreshold = 0.5f;
  float yThreshold = 3;

  void update() override;

  static void reflect(rf::TypeBuilder<ragdollFollowXy>& t) {
    t.field("target", &ragdollFollowXy::target)
        .field("followSpeed", &ragdollFollowXy::followSpeed)
        .field("xThreshold", &ragdollFollowXy::xThreshold)
        .field("yThreshold", &ragdollFollowXy::yThreshold);
  }
};
