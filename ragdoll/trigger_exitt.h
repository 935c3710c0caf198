#pragma once
// triggerExitt: like BreakRagdollmakereddZo, but the tint starts when a limb tagged
// "ragdoll" leaves the volume.
#include "ragdoll/tint_volume.h"

class triggerExitt : public TintVolume {
 public:
  void onTriggerExit(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<triggerExitt>& t);
};
