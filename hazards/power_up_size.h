#pragma once
// powerUpSize: a pickup that grows (or shrinks) the figure when anything enters it.
//
//  entry (once)    turnOnObject on, then turnOffObject off, isentered set, IncreaseScale
//  IncreaseScale   each frame while t <= durationOfIncease: the figure's master scale is
//                  1 + (scalingAmount - 1) x t / durationOfIncease; the last frame inside
//                  the duration sets the final scale, so it ends just short of
//                  scalingAmount unless a frame lands exactly on the end
//  after a shrink  (scalingAmount < 1) the bomb on the power-up's own object is blasted
// The bomb is the explosives' own bomb on the power-up's object, taken on the first
// frame. Keep the power-up's own object out of turnOffObject: deactivating it stops the
// scaling.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/puppet/puppet_scale.h"
#include "hazards/bombs.h"

class powerUpSize : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> turnOffObject;
  std::vector<rf::Ref<rf::GameObject>> turnOnObject;
  rf::Ref<rf::PuppetScale> figureScaling;
  float scalingAmount = 10;
  float durationOfIncease = 2;
  rf::Ref<::bomb> bomb;  // the object's own, taken on the first frame
  bool isentered = false;

  void start() override;
  void onTriggerEnter(rf::Collider& other) override;
  rf::Routine IncreaseScale();

  static void reflect(rf::TypeBuilder<powerUpSize>& t) {
    t.field("turnOffObject", &powerUpSize::turnOffObject)
        .field("turnOnObject", &powerUpSize::turnOnObject)
        .field("figureScaling", &powerUpSize::figureScaling)
        .field("scalingAmount", &powerUpSize::scalingAmount)
        .field("durationOfIncease", &powerUpSize::durationOfIncease)
        .field("isentered", &powerUpSize::isentered);
  }
};
