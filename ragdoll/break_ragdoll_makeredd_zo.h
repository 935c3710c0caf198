#pragma once
// BreakRagdollmakereddZo: a volume that, while armed (`destroy`), tints the figure red
// over `duration` seconds when one of its limbs (tag "ragdoll" or "fireRagdoll")
// enters, then breaks it. The oven's heat is one of these, armed by its switch.
#include "ragdoll/tint_volume.h"

class BreakRagdollmakereddZo : public TintVolume {
 public:
  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<BreakRagdollmakereddZo>& t);
};
