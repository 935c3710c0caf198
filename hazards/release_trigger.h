#pragma once
// triggerexit: a volume that holds a body until the object tagged "wodd" that props it
// leaves: then the body on the volume's object (or its nearest ancestor) turns dynamic
// and falls, and with `sjd` set `blockObject` is switched off.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class triggerexit : public rf::Behaviour {
 public:
  bool sjd = false;
  rf::Ref<rf::GameObject> blockObject;

  void onTriggerExit(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<triggerexit>& t) {
    t.field("sjd", &triggerexit::sjd).field("blockObject", &triggerexit::blockObject);
  }
};
