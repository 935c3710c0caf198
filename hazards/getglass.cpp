/*
 * Turns the listed panes' kinematic bodies dynamic and wakes them, passing over unset references.
 */
#include "hazards/getglass.h"

#include "engine/physics/rigidbody.h"

void getglass::dropAll() {
  for (auto& pane : glasses) {
    if (!pane) continue;
    if (auto* rb = pane->getComponent<rf::Rigidbody>()) {
      rb->setIsKinematic(false);
      rb->wakeUp();
    }
  }
}
