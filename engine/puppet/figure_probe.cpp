/*
 * Samples the watched puppets after each physics step and keeps the extremes of joint gap and body
 * penetration. fixedStep() collects a figure's readings in its pending entry, and the following
 * step either commits them or drops them if the figure has just broken. The getters merge
 * committed and pending values. figures_ and pending_ are matched by index, so they have to grow
 * and be cleared together.
 */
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

// The handle test also guards fixedStep(), which passes the handle to jointPivots() for joints
// accepted here.
bool holding(const ConfigurableJoint& j) {
  return j.isActiveAndEnabled() && j.handle() && j.xMotion() == JointMotion::Locked &&
         j.yMotion() == JointMotion::Locked && j.zMotion() == JointMotion::Locked;
}

std::string where(const Puppet& p, const Rigidbody& rb) {
  // The puppet's parent gives the figure its name, as in "figure/calf.l"; a puppet without a
  // parent uses its own.
  const Transform* root = p.transform().parent();
  return (root ? root->gameObject()->name() : p.name()) + "/" + rb.gameObject()->name();
}

std::string limbName(const Puppet& p, int muscle) {
  const Rigidbody* rb = muscle >= 0 && muscle < p.muscleCount() ? p.muscle(muscle).body.get() : nullptr;
  return rb ? where(p, *rb) : std::string();
}

}  // namespace

void FigureProbe::watchAll() {
  // Pending readings are dropped here without being committed; extremes already committed stay
  // until reset().
  figures_.clear();
  pending_.clear();
  for (Puppet* p : findObjectsOfType<Puppet>()) watch(p);
}

void FigureProbe::watch(Puppet* p) {
  if (!p) return;
  figures_.emplace_back(p);
  pending_.emplace_back();
}

void FigureProbe::reset() {
  widestGap_ = deepest_ = deepestBroken_ = lastSpeed_ = 0;
  gapAt_.clear();
  deepestAt_.clear();
  for (Pending& s : pending_) s = {};
  steps_ = 0;
}

void FigureProbe::fixedStep(float) {
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps) return;
  PhysicsWorld& world = ps->world();
  float speed = 0;
  for (size_t f = 0; f < figures_.size(); ++f) {
    Puppet* p = figures_[f].get();
    if (!p) continue;
    bool whole = true;
    for (int i = 0; i < p->muscleCount(); ++i) {
      const ConfigurableJoint* j = p->muscle(i).joint.get();
      // A missing joint is no break by itself, since the root body has none; isConnected() has to
      // tell of a severed limb.
      whole = whole && p->isConnected(i) && (!j || holding(*j));
    }
    // The step before counts unless this one finds the figure newly broken: that step
    // was the break.
    Pending& step = pending_[f];
    // Say a whole figure shows a gap of 0.02 in step 10. If step 11 finds it whole, 0.02 is
    // committed; if broken, it is dropped. Steps that began after the break are committed as well,
    // but they carry gaps alone, because a broken figure's depth goes straight to deepestBroken_.
    if (whole || !step.whole) commit(*p, step);
    step = {};
    step.whole = whole;
    for (int i = 0; i < p->muscleCount(); ++i) {
      const Muscle& m = p->muscle(i);
      Rigidbody* rb = m.body.get();
      if (!rb || !rb->handle() || !rb->gameObject()->activeInHierarchy()) continue;
      // Taken over all the watched figures, broken ones included.
      speed = std::max(speed, glm::length(rb->velocity()));
      const float depth = world.staticPenetration(rb->handle());
      if (!whole) {
        deepestBroken_ = std::max(deepestBroken_, depth);
      } else if (depth > step.depth) {
        step.depth = depth, step.depthMuscle = i;
      }
      if (ConfigurableJoint* j = m.joint.get(); j && holding(*j)) {
        const auto [a, b] = world.jointPivots(j->handle());
        const float gap = glm::distance(a, b);
        if (gap > step.gap) step.gap = gap, step.gapMuscle = i;
      }
    }
  }
  lastSpeed_ = speed;
  ++steps_;
}

void FigureProbe::commit(const Puppet& p, Pending& s) {
  // The limb's name is resolved now and kept as text, so the report does not depend on the figure
  // still existing later. On a tie the earlier place stays.
  if (s.gap > widestGap_) widestGap_ = s.gap, gapAt_ = limbName(p, s.gapMuscle);
  if (s.depth > deepest_) deepest_ = s.depth, deepestAt_ = limbName(p, s.depthMuscle);
  s = {};
}

// The last step's figures count too: nothing has broken the figure since.
float FigureProbe::widestGap() const {
  float g = widestGap_;
  for (const Pending& s : pending_) g = std::max(g, s.gap);
  return g;
}

float FigureProbe::deepestPenetration() const {
  float d = deepest_;
  for (const Pending& s : pending_) d = std::max(d, s.depth);
  return d;
}

std::string FigureProbe::widestGapAt() const { return extremeAt(widestGap_, gapAt_, &Pending::gap, &Pending::gapMuscle); }

std::string FigureProbe::deepestAt() const {
  return extremeAt(deepest_, deepestAt_, &Pending::depth, &Pending::depthMuscle);
}

// Where the larger of the committed extreme and the pending steps' one is.
std::string FigureProbe::extremeAt(float committed, const std::string& at, float Pending::*value,
                                   int Pending::*muscle) const {
  // `committed` rises as the loop goes, so the largest reading wins and not the last: with 0.03
  // committed and 0.05 and 0.04 pending, the result names the limb of the 0.05.
  std::string where = at;
  for (size_t f = 0; f < pending_.size(); ++f)
    if (const Puppet* p = figures_[f].get(); p && pending_[f].*value > committed)
      committed = pending_[f].*value, where = limbName(*p, pending_[f].*muscle);
  return where;
}

}  // namespace rf
