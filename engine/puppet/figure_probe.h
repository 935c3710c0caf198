#pragma once
// FigureProbe: measures how whole the watched figures stay, after every physics step
// (a system ordered after the physics system). For benchmarks and end-to-end tests.
//
//   widest gap   the largest distance between the two world pivots of a joint that
//                is still holding (enabled, in the simulation, linear motion locked on
//                every axis: broken figures free theirs, severed limbs lose them)
//
// A whole figure's step counts once the next step finds it still whole: the step a
// hazard breaks it in (jaws closing on a foot, read as a cut only after that step) is
// the break itself, not a figure coming apart before it.
//   penetration  the deepest overlap of a figure body with static geometry (floor,
//                walls) in the pose the step ends in (a contact test against the
//                static colliders the step paired it with), while the figure is whole
//                (every muscle connected, every joint holding); the pieces of a broken
//                figure are counted apart (brokenPenetration)
//   limb speed   the fastest figure body's centre of mass in the last step
//
// Extremes are kept until reset(); the last step's limb speed is always current.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/system.h"

namespace rf {

class Puppet;

class FigureProbe : public System {
 public:
  int order() const override { return 150; }  // after the physics step (100)
  void fixedStep(float dt) override;
  void sceneUnloading() override { figures_.clear(), pending_.clear(); }

  // Watches every puppet in the scene (replacing the list).
  void watchAll();
  void watch(Puppet* p);
  void reset();

  float widestGap() const;
  float deepestPenetration() const;
  float brokenPenetration() const { return deepestBroken_; }
  float lastLimbSpeed() const { return lastSpeed_; }
  // Where the extremes were: "figure/limb", for reports.
  std::string widestGapAt() const;
  std::string deepestAt() const;
  long steps() const { return steps_; }

 private:
  // The last step's extremes of one figure, waiting for the next step to say it held.
  struct Pending {
    float gap = 0, depth = 0;
    int gapMuscle = -1, depthMuscle = -1;
    bool whole = true;  // the figure was whole at the end of that step
  };
  void commit(const Puppet& p, Pending& s);
  std::string extremeAt(float committed, const std::string& at, float Pending::*value, int Pending::*muscle) const;

  std::vector<Ref<Puppet>> figures_;
  std::vector<Pending> pending_;  // one per figure
  float widestGap_ = 0, deepest_ = 0, deepestBroken_ = 0, lastSpeed_ = 0;
  std::string gapAt_, deepestAt_;
  long steps_ = 0;
};

}  // namespace rf
