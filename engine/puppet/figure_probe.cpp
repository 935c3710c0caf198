#include "engine/puppet/figure_probe.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"

namespace rf {
namespace {

bool holding(const ConfigurableJoint& j) {
  return j.isActiveAndEnabled() && j.handle() && j.xMotion() == JointMotion::Locked &&
         j.yMotion() == JointMotion::Locked && j.zMotion() == JointMotion::Locked;
}

std::string where(const Puppet& p, const Rigidbody& rb) {
  const Transform* root = p.transform().parent();
  return (root ? root->gameObject()->name() : p.name()) + "/" + rb.gameObject()->name();
}

}  // namespace

void FigureProbe::watchAll() {
  figures_.clear();
  for (Puppet* p : findObjectsOfType<Puppet>()) watch(p);
}

void FigureProbe::watch(Puppet* p) {
  if (p) figures_.emplace_back(p);
}

void FigureProbe::reset() {
  widestGap_ = deepest_ = deepestBroken_ = lastSpeed_ = 0;
  gapAt_.clear();
  deepestAt_.clear();
  steps_ = 0;
}

void FigureProbe::fixedStep(float) {
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps) return;
  PhysicsWorld& world = ps->world();
  float speed = 0;
  for (const Ref<Puppet>& ref : figures_) {
    Puppet* p = ref.get();
    if (!p) continue;
    bool whole = true;
    for (int i = 0; i < p->muscleCount(); ++i) {
      const ConfigurableJoint* j = p->muscle(i).joint.get();
      whole = whole && p->isConnected(i) && (!j || holding(*j));
    }
    for (int i = 0; i < p->muscleCount(); ++i) {
      const Muscle& m = p->muscle(i);
      Rigidbody* rb = m.body.get();
      if (!rb || !rb->handle() || !rb->gameObject()->activeInHierarchy()) continue;
      speed = std::max(speed, glm::length(rb->velocity()));
      const float depth = world.staticPenetration(rb->handle());
      if (!whole) {
        deepestBroken_ = std::max(deepestBroken_, depth);
      } else if (depth > deepest_) {
        deepest_ = depth, deepestAt_ = where(*p, *rb);
      }
      if (ConfigurableJoint* j = m.joint.get(); j && holding(*j)) {
        const auto [a, b] = world.jointPivots(j->handle());
        const float gap = glm::distance(a, b);
        if (gap > widestGap_) widestGap_ = gap, gapAt_ = where(*p, *rb);
      }
    }
  }
  lastSpeed_ = speed;
  ++steps_;
}

}  // namespace rf
