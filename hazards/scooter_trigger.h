#pragma once
// Trigger: the scooter's mount. A collider whose object is tagged exactly "Trigger"
// entering it switches PM on and seats the rider 1.5 s (scaled time) later; another
// such entry before then starts the 1.5 s again.
//
// SeatRider disables the rider's limb-placement components (`ik`: any behaviours, such
// as the goals that keep hands and feet on a stand or a bike) so the rider's own pose
// takes over, then moves `player` under the scooter's parent, keeping its world place,
// so the rider travels with the scooter's rig.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class Trigger : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> player;
  rf::Ref<rf::GameObject> scooty;
  rf::Ref<rf::GameObject> PM;
  std::vector<rf::Ref<rf::Behaviour>> ik;

  void onTriggerEnter(rf::Collider& other) override;
  void SeatRider();

  static void reflect(rf::TypeBuilder<Trigger>& t) {
    t.field("player", &Trigger::player)
        .field("scooty", &Trigger::scooty)
        .field("PM", &Trigger::PM)
        .field("ik", &Trigger::ik)
        .method("SeatRider", &Trigger::SeatRider);
  }
};
