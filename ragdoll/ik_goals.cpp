/*
 * Steers an animator's hands and feet towards scene nodes. On its first frame each component
 * registers as a listener on the animator it drives; the IK pass then calls onAnimatorIK, which
 * hands its targets one by one to setGoal. The bike variant also moves the figure's root, in start
 * and in every update, separately from the IK pass.
 */
#include "ragdoll/ik_goals.h"

void ik_goals::setGoal(rf::Animator& a, rf::IKGoal g, const rf::Ref<rf::GameObject>& target) {
  // Returning before placeIKGoal leaves just this limb to the animation; the caller's other goals
  // are still placed.
  if (!target) return;
  a.placeIKGoal(g, target->transform().position(), target->transform().rotation());
}

using ik_goals::setGoal;
using rf::IKGoal;

void IKScript::start() {
  // The one place this class registers, so an animator assigned later is not added as a listener
  // by this code.
  if (animator) animator->addIKListener(this);
}

void IKScript::onAnimatorIK(int) {
  // ikActive is read on every pass, so it can be switched at run time without registering again.
  if (!animator || !ikActive) return;
  setGoal(*animator, IKGoal::LeftHand, Lfoot);
  setGoal(*animator, IKGoal::RightHand, RFoot);
}

void IKScript::reflect(rf::TypeBuilder<IKScript>& t) {
  t.field("Lfoot", &IKScript::Lfoot)
      .field("RFoot", &IKScript::RFoot)
      .field("animator", &IKScript::animator)
      .field("ikActive", &IKScript::ikActive);
}

void IKScript1::start() {
  if (animator) animator->addIKListener(this);
}

void IKScript1::onAnimatorIK(int) {
  if (!animator || !ikActive) return;
  setGoal(*animator, IKGoal::RightFoot, rightPoint);
  setGoal(*animator, IKGoal::LeftFoot, leftPoint);
  setGoal(*animator, IKGoal::LeftHand, Lfoot);
  setGoal(*animator, IKGoal::RightHand, RFoot);
}

void IKScript1::reflect(rf::TypeBuilder<IKScript1>& t) {
  t.field("leftPoint", &IKScript1::leftPoint)
      .field("rightPoint", &IKScript1::rightPoint)
      .field("Lfoot", &IKScript1::Lfoot)
      .field("RFoot", &IKScript1::RFoot)
      .field("animator", &IKScript1::animator)
      .field("ikActive", &IKScript1::ikActive);
}

void RagdollBikeIK::start() {
  // A set ragdoll decides the animator: the lookup replaces whatever the field held, even with
  // null when the ragdoll has none. With ragdoll unset, the field's own value is used.
  if (ragdoll) ragdollAnimator = ragdoll->getComponent<rf::Animator>();
  if (ragdollAnimator) ragdollAnimator->addIKListener(this);
  seat();
}

// Copies the bike's world position and rotation, with no offset, so the bike's node itself has to
// lie where the figure's root belongs.
void RagdollBikeIK::seat() {
  if (!bike || !ragdoll) return;
  ragdoll->transform().setPosition(bike->transform().position());
  ragdoll->transform().setRotation(bike->transform().rotation());
}

void RagdollBikeIK::onAnimatorIK(int) {
  if (!ragdollAnimator) return;
  setGoal(*ragdollAnimator, IKGoal::LeftHand, leftHandIKTarget);
  setGoal(*ragdollAnimator, IKGoal::RightHand, rightHandIKTarget);
  setGoal(*ragdollAnimator, IKGoal::LeftFoot, leftFootIKTarget);
  setGoal(*ragdollAnimator, IKGoal::RightFoot, rightFootIKTarget);
}

void RagdollBikeIK::reflect(rf::TypeBuilder<RagdollBikeIK>& t) {
  t.field("bike", &RagdollBikeIK::bike)
      .field("ragdoll", &RagdollBikeIK::ragdoll)
      .field("leftHandIKTarget", &RagdollBikeIK::leftHandIKTarget)
      .field("rightHandIKTarget", &RagdollBikeIK::rightHandIKTarget)
      .field("leftFootIKTarget", &RagdollBikeIK::leftFootIKTarget)
      .field("rightFootIKTarget", &RagdollBikeIK::rightFootIKTarget)
      .field("ragdollAnimator", &RagdollBikeIK::ragdollAnimator);
}
