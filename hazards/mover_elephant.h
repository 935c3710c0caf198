#pragma once
// movementelephant: a marching elephant. It walks along its own forward axis at `speed`
// units per second while `move` is set; a fence (tag "fence") entering its volume stops
// it, freezes its animator and silences it and its herd; the fence leaving sets it
// walking on for good (its box collider is removed, so no fence reaches it again).
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class movementelephant : public rf::Behaviour {
 public:
  int speed = 0;
  bool move = true;
  rf::Ref<rf::GameObject> sound;
  rf::Ref<rf::GameObject> elephants;

  void update() override;
  void onTriggerEnter(rf::Collider& other) override;
  void onTriggerExit(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<movementelephant>& t) {
    t.field("speed", &movementelephant::speed)
        .field("move", &movementelephant::move)
        .field("sound", &movementelephant::sound)
        .field("elephants", &movementelephant::elephants);
  }

 private:
  void setWalking(bool walking);
};
