#pragma once
// LaserBeam: the harmful beam. Each frame, while the beam's BeamEffect (on this object;
// it draws the beam, its scrolling stripes and the sparks) is present and not fading
// out, it casts up to MaxLength along this object's forward axis. When the first thing
// hit is a figure limb (tag "ragdoll") with a LaserTarget, that target takes
// damageOverTime x the frame's scaled time. A wall in front of the limb takes the hit
// instead, and a limb without a target is only lit.
// The effect is taken on the first frame; LaserBeam drives its casts (autoCast off).
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/fx/beam_effect.h"

class LaserBeam : public rf::Behaviour {
 public:
  int damageOverTime = 30;  // health per second
  float MaxLength = 20;     // world units

  void start() override;
  void update() override;

  static void reflect(rf::TypeBuilder<LaserBeam>& t) {
    t.field("damageOverTime", &LaserBeam::damageOverTime).field("MaxLength", &LaserBeam::MaxLength);
  }

 private:
  rf::Ref<rf::BeamEffect> effect_;
};
