#pragma once
// Goals for the animation's IK pass, set each frame from onAnimatorIK: on the object of
// the animator they drive, or anywhere else (a bike's or a bar's prefab root), where
// they join that animator's IK pass on their first frame. Setting a goal: position and rotation weight
// 1, position and rotation those of the target node. A missing target node leaves its
// goal unset (weight 0, the animation as it is).
//   IKScript        while ikActive: left hand <- Lfoot, right hand <- RFoot (hands on
//                   handlebars; the names are the scenes')
//   IKScript1       while ikActive: right foot <- rightPoint, left foot <- leftPoint, left
//                   hand <- Lfoot, right hand <- RFoot (hanging from bars, pedals)
//   RagdollBikeIK   all four goals from the four targets while ragdoll has an animator;
//                   on its first frame and every frame puts ragdoll's root node on the
//                   bike's node, animator or not (a figure kept seated on a moving bike)
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace ik_goals {
// The one goal rule every member shares.
void setGoal(rf::Animator& a, rf::IKGoal g, const rf::Ref<rf::GameObject>& target);
}  // namespace ik_goals

class IKScript : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> Lfoot;
  rf::Ref<rf::GameObject> RFoot;
  rf::Ref<rf::Animator> animator;
  bool ikActive = false;

  void start() override;
  void onAnimatorIK(int layer) override;
  static void reflect(rf::TypeBuilder<IKScript>& t);
};

class IKScript1 : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> leftPoint;
  rf::Ref<rf::GameObject> rightPoint;
  rf::Ref<rf::GameObject> Lfoot;
  rf::Ref<rf::GameObject> RFoot;
  rf::Ref<rf::Animator> animator;
  bool ikActive = false;

  void start() override;
  void onAnimatorIK(int layer) override;
  static void reflect(rf::TypeBuilder<IKScript1>& t);
};

class RagdollBikeIK : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> bike;
  rf::Ref<rf::GameObject> ragdoll;
  rf::Ref<rf::GameObject> leftHandIKTarget;
  rf::Ref<rf::GameObject> rightHandIKTarget;
  rf::Ref<rf::GameObject> leftFootIKTarget;
  rf::Ref<rf::GameObject> rightFootIKTarget;
  rf::Ref<rf::Animator> ragdollAnimator;

  void start() override;
  void update() override { seat(); }
  void onAnimatorIK(int layer) override;
  static void reflect(rf::TypeBuilder<RagdollBikeIK>& t);

 private:
  void seat();
};
