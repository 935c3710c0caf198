/*
 * Turns the exit of a tagged collider into the release of a kinematic body, searched for upward
 * from this object.
 */
#include "hazards/release_trigger.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

void triggerexit::onTriggerExit(rf::Collider& other) {
  if (!other.compareTag("wodd")) return;
  if (auto* rb = gameObject()->getComponentInParent<rf::Rigidbody>()) {
    rb->setIsKinematic(false);
    rb->wakeUp();
  }
  if (sjd && blockObject) blockObject->setActive(false);
}
