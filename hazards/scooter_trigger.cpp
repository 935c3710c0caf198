/*
 * Mounts a rider in two stages: PM comes on at entry, pose and parent change later.
 */
#include "hazards/scooter_trigger.h"

#include "engine/physics/collider.h"

void Trigger::onTriggerEnter(rf::Collider& other) {
  if (other.gameObject()->tag() != "Trigger") return;
  // Drops the pending call, so entries at 0 s and 1 s seat the rider once, at 2.5 s.
  cancelInvoke("SeatRider");
  invoke("SeatRider", 1.5f);
  if (PM) PM->setActive(true);
}

void Trigger::SeatRider() {
  for (auto& c : ik)
    if (c) c->setEnabled(false);
  if (player && scooty) player->transform().setParent(scooty->transform().parent(), true);
}
