/*
 * Passes a burning object's entry on to a tint component and reveals the flames.
 */
#include "hazards/fire_level_script.h"

#include "engine/physics/collider.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"

void firelevelscript::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("aag")) return;
  if (cube)
    if (auto* tint = cube->getComponent<BreakRagdollmakereddZo>()) {
      // Set before the tint starts, so the kind is in place when the break follows.
      tint->breakKind = "fire";
      tint->StartColorChange();
    }
  if (fire) fire->setActive(true);
}
