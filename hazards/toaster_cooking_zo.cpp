/*
 * Runs the cooking cycle as a chain of delayed calls, animator triggers and routines.
 * StartToasterProcess schedules the sweep and starts the animation; ProcessAfterAnimation and
 * CompleteCookAnimation then meet through the isCookAnimationComplete flag, which releases the
 * pop-up and the re-arming of the slot. isdistroyed limits the sweep and not the cycle, so later
 * rounds still animate and pop up.
 */
#include "hazards/toaster_cooking_zo.h"

#include "engine/core/game_object.h"
#include "hazards/electric_limb_sweep.h"
#include "hazards/toaster_contact.h"

void ToasterCookingZo::reflect(rf::TypeBuilder<ToasterCookingZo>& t) {
  t.field("searchRadius", &ToasterCookingZo::searchRadius)
      .field("isCookAnimationComplete", &ToasterCookingZo::isCookAnimationComplete)
      .field("toasterAnim", &ToasterCookingZo::toasterAnim)
      .field("forceMagnitude", &ToasterCookingZo::forceMagnitude)
      .field("toasterInContact", &ToasterCookingZo::toasterInContact)
      .field("closestDistance", &ToasterCookingZo::closestDistance)
      .field("isdistroyed", &ToasterCookingZo::isdistroyed)
      .method("StartToasterProcess", &ToasterCookingZo::StartToasterProcess)
      .method("cookRagdoll", &ToasterCookingZo::cookRagdoll)
      .method("CompleteCookAnimation", &ToasterCookingZo::CompleteCookAnimation)
      .method("ProcessAfterAnimation", &ToasterCookingZo::ProcessAfterAnimation)
      .method("ApplyForceToSausage", &ToasterCookingZo::ApplyForceToSausage);
}

void ToasterCookingZo::start() {
  if (!toasterAnim) toasterAnim = gameObject()->getComponent<rf::Animator>();
  if (!toasterInContact) toasterInContact = gameObject()->getComponentInChildren<ToasterContact>();
}

void ToasterCookingZo::setTrigger(const char* name) {
  if (toasterAnim) toasterAnim->setTrigger(name);
}

void ToasterCookingZo::StartToasterProcess() {
  // Cleared before the animation is triggered: a flag left true by the previous round would end
  // the wait in processAfterAnimation at once.
  isCookAnimationComplete = false;
  invoke("cookRagdoll", kCookDelay);
  setTrigger("cookStart");
}

void ToasterCookingZo::cookRagdoll() {
  if (!isdistroyed) sweepLimbs(transform().position(), {searchRadius, closestDistance, forceMagnitude, "toaster"}, hits_);
  // Set whatever the sweep found, so a first sweep that reaches no limb still uses up the only
  // one.
  isdistroyed = true;
}

void ToasterCookingZo::CompleteCookAnimation() { isCookAnimationComplete = true; }

void ToasterCookingZo::ProcessAfterAnimation() { startRoutine(processAfterAnimation()); }

rf::Routine ToasterCookingZo::processAfterAnimation() {
  // Waiting on a flag makes the order of the two events harmless: if completion was reported
  // first, the wait simply ends.
  co_await rf::waitUntil([this] { return isCookAnimationComplete; });
  ApplyForceToSausage();
}

void ToasterCookingZo::ApplyForceToSausage() {
  setTrigger("jumpStart");
  // The two routines run side by side, so the slot re-arms 0.2 s after the trigger, not 0.4 s.
  startRoutine(settleAfterJump());
  startRoutine(rearmAfterJump());
}

rf::Routine ToasterCookingZo::settleAfterJump() {
  // The pop-up's own pause; nothing waits on it.
  co_await rf::waitSeconds(kRearmDelay);
}

rf::Routine ToasterCookingZo::rearmAfterJump() {
  co_await rf::waitSeconds(kRearmDelay);
  if (toasterInContact) toasterInContact->isEntered = false;
}
