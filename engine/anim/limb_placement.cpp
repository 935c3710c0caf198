/*
 * Registers with an animator once at start, then answers its IK callbacks by passing on the
 * target's current pose as a weighted goal.
 */
#include "engine/anim/limb_placement.h"

namespace rf {

void LimbPlacement::start() {
  // Kept in the field because onAnimatorIK places the goal through it.
  if (!animator) animator = gameObject()->getComponent<Animator>();
  if (animator) animator->addIKListener(this);
}

void LimbPlacement::onAnimatorIK(int) {
  if (!animator) return;
  // Looked up on every pass, so a moved or reassigned target takes effect at the next one.
  const Transform& t = target ? target->transform() : transform();
  animator->placeIKGoal(goal, t.position(), t.rotation(), weight);
}

void LimbPlacement::reflect(TypeBuilder<LimbPlacement>& t) {
  t.field("animator", &LimbPlacement::animator)
      .field("goal", &LimbPlacement::goal)
      .field("target", &LimbPlacement::target)
      .field("weight", &LimbPlacement::weight);
}

}  // namespace rf
