#pragma once
// Breakable bridge. bridgechild sits on the parent of the planks (each plank tagged
// "bridgeChild", with a body that starts kinematic); childBreak() makes every plank's
// body dynamic, in order, so the whole bridge falls. bridgeBreak sits on whatever brings
// the bridge down: its first contact with a plank calls childBreak on the bridgechild
// above that plank. Later strikes change nothing: the planks already fall.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class bridgechild : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> bridge;  // the planks

  void childBreak();

  static void reflect(rf::TypeBuilder<bridgechild>& t) {
    t.field("bridge", &bridgechild::bridge).method("childBreak", &bridgechild::childBreak);
  }
};

class bridgeBreak : public rf::Behaviour {
 public:
  void onCollisionEnter(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<bridgeBreak>& t) {}
};
