#pragma once
// staplerAnim: sits on the stapler's trigger object (tagged "stapler") and holds the
// stapler's closing animator, which starts disabled. It does nothing itself: a
// figure's limb entering the trigger enables `stap` (headCollisionBreak), which plays
// the closing animation.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class staplerAnim : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> stap;

  static void reflect(rf::TypeBuilder<staplerAnim>& t) { t.field("stap", &staplerAnim::stap); }
};
