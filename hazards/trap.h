#pragma once
// Trap: its animation (`trap`, disabled in the scene) starts when a figure's limb
// (tag "ragdoll") strikes the trap. Later strikes enable it again, to no further effect.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class Trap : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> trap;

  void onCollisionEnter(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<Trap>& t) { t.field("trap", &Trap::trap); }
};
