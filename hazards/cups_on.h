#pragma once
// cupsOn: a cup that breaks when a breaker (tag "breaker": arrows, catches, other cups)
// enters its volume: the whole cup goes, its broken version appears, and the cup
// leaves its parent (keeping its world place) so the pieces stay where it broke.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class cupsOn : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> normalCup;
  rf::Ref<rf::GameObject> brokenCup;

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<cupsOn>& t) {
    t.field("normalCup", &cupsOn::normalCup).field("brokenCup", &cupsOn::brokenCup);
  }
};
