#pragma once
// RagdollController: the start-up kick of a figure launched when its level starts.
//  creation (awake): gathers every Rigidbody at and below its object into rbs and, when
//                    mainRb is set, gives it one impulse of 2000 along world +z (a body
//                    made after us in the same load gets it before the first physics
//                    step, which is when it would act anyway)
//  each activation (onEnable, also right after creation): every body in rbs becomes
//                    dynamic; re-activating does not kick again
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/physics/rigidbody.h"

class RagdollController : public rf::Behaviour {
 public:
  static constexpr float kKickImpulse = 2000;

  rf::Ref<rf::Rigidbody> mainRb;
  std::vector<rf::Ref<rf::Rigidbody>> rbs;

  void awake() override;
  void onEnable() override;
  void start() override;
  void fixedUpdate() override;

  static void reflect(rf::TypeBuilder<RagdollController>& t) {
    t.field("mainRb", &RagdollController::mainRb).field("rbs", &RagdollController::rbs);
  }

 private:
  void tryKick();
  bool kickPending_ = false;
};
