#pragma once
// EnableDisableThunderParticles: on an effect object with a particle effect (lightning).
// Every time the object becomes active the routine CheckIfAlive waits `delay` seconds
// (scaled) and then either replays the effect by deactivating and reactivating the
// object (OnlyDeactivate: so the lightning comes back every `delay` seconds while the
// object stays active) or removes the object. An object without a particle effect is
// left alone (the effect may sit on the object or below it).
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class EnableDisableThunderParticles : public rf::Behaviour {
 public:
  bool OnlyDeactivate = false;
  float delay = 0;  // seconds

  void onEnable() override;
  void CheckIfAlive();  // starts the routine below
  rf::Routine checkIfAlive();

  static void reflect(rf::TypeBuilder<EnableDisableThunderParticles>& t) {
    t.field("OnlyDeactivate", &EnableDisableThunderParticles::OnlyDeactivate)
        .field("delay", &EnableDisableThunderParticles::delay)
        .method("CheckIfAlive", &EnableDisableThunderParticles::CheckIfAlive);
  }
};
