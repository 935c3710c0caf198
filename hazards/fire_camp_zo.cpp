#include "hazards/fire_camp_zo.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

void FireCampZo::onTriggerEnter(rf::Collider& other) {
  // The object goes inactive with the first entry, so no later entry reaches us; the
  // latch keeps a second entry of the same step from releasing twice.
  if (istriggered || !other.compareTag("ragdoll")) return;
  istriggered = true;
  for (auto& rb : rigidbodies)
    if (rb) {
      rb->setIsKinematic(false);
      rb->wakeUp();
    }
  gameObject()->setActive(false);
}
