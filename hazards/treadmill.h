#pragma once
// Treadmill: a belt whose texture scrolls, and which switches its magnet object on for
// 1.5 s when a figure's limb steps on it.
//
//  each frame       the belt material's texture offset becomes (0, game time x scrollSpeed)
//  trigger entry    by a collider tagged "ragdoll": magnetForce on, DisableMagentForce in
//                   1.5 s (scaled time); every entry schedules another call
//  DisableMagentForce  magnetForce off and every pending call cancelled, so a burst of
//                   entries ends 1.5 s after its first; a later entry starts a fresh 1.5 s
// The belt material is the library's shared one (it outlives the level): the treadmill
// puts back the offset it found when it goes away. An unknown material name is logged
// once and the belt stands still.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {
struct Material;
}

class Treadmill : public rf::Behaviour {
 public:
  float scrollSpeed = 0.5f;
  rf::AssetName treadmillMaterial;
  rf::Ref<rf::GameObject> magnetForce;

  void update() override;
  void onDestroy() override;
  void onTriggerEnter(rf::Collider& other) override;
  void DisableMagentForce();
  // An unknown belt material is an error of the scene file (ragfling-tool validate).
  void checkBuilt(std::vector<std::pair<std::string, std::string>>& problems) const override;

  static void reflect(rf::TypeBuilder<Treadmill>& t) {
    t.field("scrollSpeed", &Treadmill::scrollSpeed)
        .field("treadmillMaterial", &Treadmill::treadmillMaterial)
        .field("magnetForce", &Treadmill::magnetForce)
        .method("DisableMagentForce", &Treadmill::DisableMagentForce);
  }

 private:
  std::shared_ptr<rf::Material> belt_;
  rf::vec2 found_{0, 0};
  bool touched_ = false;
  bool warned_ = false;
};
