#pragma once
// LimbPlacement: puts one limb of a figure (a hand or foot goal of its animator's IK
// pass) on a target, as a rig does with hands on a handlebar or feet on a deck.
//
// While enabled, each IK pass sets the goal's position and rotation to the target's,
// both with `weight`. Disabled, it sets nothing, so the goal keeps weight 0 and the
// animation stands as sampled. It joins the animator's pass on its first frame, so it
// may sit on the rig rather than on the figure.
//   animator  the figure's animator; unset: the one on this object
//   goal      0 left foot, 1 right foot, 2 left hand, 3 right hand
//   target    where the limb goes; unset: this object
//   weight    0..1, how far the limb goes from its animated place to the target
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace rf {

class LimbPlacement : public Behaviour {
 public:
  // Scene fields.
  Ref<Animator> animator;
  IKGoal goal = IKGoal::LeftFoot;
  Ref<GameObject> target;
  float weight = 1;

  void start() override;
  void onAnimatorIK(int layer) override;

  static void reflect(TypeBuilder<LimbPlacement>& t);
};

}  // namespace rf
