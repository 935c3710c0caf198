#pragma once
// LaserTarget: on a figure limb body, next to its headCollisionBreak. A beam touching the
// limb calls TakeDamage each frame; once health reaches 0 every further hit breaks the
// limb again (explode). Health never recovers; it is set to startHealth on the first
// frame. headCollisionBreak, when unset, is looked up on this object when health runs out.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "ragdoll/head_collision_break.h"

class LaserTarget : public rf::Behaviour {
 public:
  float startHealth = 100;
  float health = 100;
  rf::Ref<::headCollisionBreak> headCollisionBreak;

  void start() override { health = startHealth; }
  void TakeDamage(float amount);

  static void reflect(rf::TypeBuilder<LaserTarget>& t) {
    t.field("startHealth", &LaserTarget::startHealth)
        .field("health", &LaserTarget::health)
        .field("headCollisionBreak", &LaserTarget::headCollisionBreak)
        .method("TakeDamage", &LaserTarget::TakeDamage);
  }
};
