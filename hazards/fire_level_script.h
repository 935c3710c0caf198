#pragma once
// firelevelscript: a trigger volume that a fire object (tag "aag") lights. Each such
// entry starts the tint-then-break of the BreakRagdollmakereddZo on `cube` (whatever that
// volume's own destroy flag says; a tint already running goes on unchanged) and shows
// `fire`.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class firelevelscript : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> cube;  // carries the BreakRagdollmakereddZo
  rf::Ref<rf::GameObject> fire;  // inactive until lit

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<firelevelscript>& t) {
    t.field("cube", &firelevelscript::cube).field("fire", &firelevelscript::fire);
  }
};
