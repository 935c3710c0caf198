#pragma once
// PuppetSystem: drives every live Puppet and PuppetScale.
//  beginFrame   puppets with fixTargetTransforms put their targets back to the
//               animated pose of last frame
//  fixedStep    pinning and the joint pre-solve, before the physics step (order
//               below PhysicsSystem's)
//  afterUpdate  figure scaling, then mapping (after the AnimSystem's animation)
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_scale.h"

namespace rf {

class PuppetSystem : public System {
 public:
  static constexpr int kOrder = -100;
  int order() const override { return kOrder; }
  void beginFrame() override;
  void fixedStep(float dt) override;
  void afterUpdate(float dt) override;

  void add(Puppet* p) { puppets_.emplace_back(p); }
  void add(PuppetScale* s) { scales_.emplace_back(s); }

 private:
  std::vector<Ref<Puppet>> puppets_;
  std::vector<Ref<PuppetScale>> scales_;
};

}  // namespace rf
