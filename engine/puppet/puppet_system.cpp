/*
 * Keeps the registered puppets and scalers and calls them at three points of the frame. Entries
 * whose Ref has gone null are dropped only in beginFrame(), so each pass still checks an entry
 * before using it.
 */
#include "engine/puppet/puppet_system.h"

#include <algorithm>

#include "engine/core/profile.h"

namespace rf {
namespace {
template <class T>
void compact(std::vector<Ref<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<T>& r) { return !r; }), v.end());
}
}  // namespace

void PuppetSystem::beginFrame() {
  compact(puppets_);
  compact(scales_);
  for (size_t i = 0; i < puppets_.size(); ++i)
    if (Puppet* p = puppets_[i].get(); p && p->isActiveAndEnabled()) p->restoreTargets();
}

void PuppetSystem::fixedStep(float dt) {
  PROFILE_SCOPE("puppet pinning");
  for (size_t i = 0; i < puppets_.size(); ++i)
    if (Puppet* p = puppets_[i].get(); p && p->isActiveAndEnabled()) {
      // presolveJoints() reads the bodies' pending velocity changes, so it has to follow pin().
      p->pin(dt);
      p->presolveJoints(dt);
    }
}

void PuppetSystem::afterUpdate(float) {
  PROFILE_SCOPE("puppet mapping");
  for (size_t i = 0; i < scales_.size(); ++i)
    if (PuppetScale* s = scales_[i].get(); s && s->isActiveAndEnabled()) s->apply();
  for (size_t i = 0; i < puppets_.size(); ++i)
    if (Puppet* p = puppets_[i].get(); p && p->isActiveAndEnabled()) p->map();
}

}  // namespace rf
