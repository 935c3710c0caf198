#pragma once
// ToasterCookingZo: the toaster (on the object with its animator). Its slot
// (ToasterContact) starts it when a figure limb drops in.
//
//  StartToasterProcess    clears isCookAnimationComplete, schedules cookRagdoll in 0.7 s
//                         (scaled) and sets the animator trigger "cookStart"
//  cookRagdoll            once per level (isdistroyed): breaks and throws every figure
//                         limb within searchRadius and closer than closestDistance
//                         (electric_limb_sweep.h), wherever the figure is by then
//  CompleteCookAnimation  an event at the end of the cooking clip: sets
//                         isCookAnimationComplete
//  ProcessAfterAnimation  an event of the cooking clip starts this routine: it waits
//                         (each frame) for the completion, then ApplyForceToSausage
//  ApplyForceToSausage    the pop-up: trigger "jumpStart", and 0.2 s later (scaled) the
//                         slot is armed again
// A toaster whose animation never reports completion never pops up and never re-arms.
// toasterAnim and toasterInContact, when unset, are found on the first frame: the
// animator on this object, the first slot on this object or its active children.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace rf {
class Collider;
}  // namespace rf
class ToasterContact;

class ToasterCookingZo : public rf::Behaviour {
 public:
  float searchRadius = 50;  // world units
  bool isCookAnimationComplete = false;
  rf::Ref<rf::Animator> toasterAnim;
  float forceMagnitude = 8;  // push per kg of the limb's body
  rf::Ref<ToasterContact> toasterInContact;
  float closestDistance = 100;  // world units from the toaster's position
  bool isdistroyed = false;

  static constexpr float kCookDelay = 0.7f;   // seconds from the start to the sweep
  static constexpr float kRearmDelay = 0.2f;  // seconds from the pop-up to a re-armed slot

  void start() override;
  void StartToasterProcess();
  void cookRagdoll();
  void CompleteCookAnimation();
  void ProcessAfterAnimation();  // starts the routine below
  rf::Routine processAfterAnimation();
  void ApplyForceToSausage();

  static void reflect(rf::TypeBuilder<ToasterCookingZo>& t);

 private:
  rf::Routine settleAfterJump();
  rf::Routine rearmAfterJump();
  void setTrigger(const char* name);
  std::vector<rf::Collider*> hits_;
};
