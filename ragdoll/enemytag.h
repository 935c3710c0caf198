#pragma once
// enemytag: shows `objectee` (placed inactive in the scene) when something tagged
// "breaker" hits this object.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class enemytag : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> objectee;

  void onCollisionEnter(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<enemytag>& t) { t.field("objectee", &enemytag::objectee); }
};
