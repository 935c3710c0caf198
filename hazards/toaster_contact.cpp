#include "hazards/toaster_contact.h"

#include "engine/physics/collider.h"

void ToasterContact::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("ragdoll") || isEntered) return;
  // A slot without its toaster stays armed: there is nothing it could have started.
  if (!toaster) return;
  toaster->StartToasterProcess();
  isEntered = true;
}
