#pragma once
// SmokerHammerEmitterZo: a trigger volume that puffs smoke (plays particleEffect) each
// time a breaker object (tag "breaker") enters it. Leaving does nothing.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/particle_system.h"

class SmokerHammerEmitterZo : public rf::Behaviour {
 public:
  rf::Ref<rf::ParticleSystem> particleEffect;  // may be unset

  void onTriggerEnter(rf::Collider& other) override;
  void EnableParticleEffect();

  static void reflect(rf::TypeBuilder<SmokerHammerEmitterZo>& t) {
    t.field("particleEffect", &SmokerHammerEmitterZo::particleEffect)
        .method("EnableParticleEffect", &SmokerHammerEmitterZo::EnableParticleEffect);
  }
};
