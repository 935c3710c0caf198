/*
 * Resizes a live ragdoll in one pass. apply() compares masterScale with the factor last applied
 * and, on a change, scales the root, moves the bodies, refreshes colliders, sets masses and
 * rebuilds joints, in that order. awake() keeps the starting local scale, and capture() keeps
 * starting masses and a parents-first order before the first change. Root scale and masses are
 * worked out from those starting values, while body positions move by the ratio of new to old
 * factor.
 */
#include "engine/puppet/puppet_scale.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_system.h"

namespace rf {
namespace {
constexpr float kMinLimbMass = 1.0f;
}

void PuppetScale::reflect(TypeBuilder<PuppetScale>& t) {
  t.field("masterScale", &PuppetScale::masterScale).field("puppet", &PuppetScale::puppet);
}

void PuppetScale::awake() {
  Engine::current().system<PuppetSystem>().add(this);
  baseScale_ = transform().localScale();
}

// Returns false while there is no puppet or it has no muscles. captured_ then stays false, so the
// next apply() tries again.
bool PuppetScale::capture() {
  if (!puppet) puppet = gameObject()->getComponentInChildren<Puppet>(true);
  Puppet* p = puppet.get();
  if (!p || p->muscleCount() == 0) return false;
  const int n = p->muscleCount();
  baseMass_.assign(static_cast<size_t>(n), 1.0f);
  for (int i = 0; i < n; ++i)
    if (Rigidbody* rb = p->muscle(i).body.get()) baseMass_[static_cast<size_t>(i)] = rb->mass();
  // Parents before children, so moving a body never disturbs one already placed.
  order_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order_[static_cast<size_t>(i)] = i;
  // Depth counts the transforms from a body up to the top of the hierarchy. Muscles without a body
  // stay at 0 and sort first, and apply() skips them.
  std::vector<int> depth(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i)
    if (Rigidbody* rb = p->muscle(i).body.get())
      for (Transform* t = &rb->transform(); t; t = t->parent()) ++depth[static_cast<size_t>(i)];
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return depth[size_t(a)] < depth[size_t(b)]; });
  captured_ = true;
  return true;
}

void PuppetScale::apply() {
  if (!std::isfinite(masterScale) || masterScale <= 0) {
    if (!warned_) log::warn("figure scale on '{}': masterScale {} must be positive", name(), masterScale);
    warned_ = true;
    return;
  }
  // applied_ starts at 1, so a figure left at the default scale returns here and captures nothing.
  if (masterScale == applied_) return;
  if (!captured_ && !capture()) return;
  Puppet* p = puppet.get();
  if (!p) return;
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps || ps->dispatching()) return;  // never inside event delivery; next frame
  PhysicsWorld& w = ps->world();
  // The bodies already stand at the old scale, so they move by the ratio: going from 2 to 3 gives
  // k = 1.5.
  const float s = masterScale, k = s / applied_;
  const int n = p->muscleCount();

  // Centre: the root, carried along with the root muscle's offset from its target.
  vec3 centre = transform().position();
  for (int i = 0; i < n; ++i) {
    const Muscle& m = p->muscle(i);
    if (m.parent >= 0 || !m.body || !m.target || !m.body->handle()) continue;
    centre += m.body->position() - m.target->transform().position();
    break;
  }

  struct Placed {
    vec3 position;
    quat rotation;
  };
  // Poses are read before the root's scale changes, so the new places are computed from the old
  // layout. The joint pass uses them again to put bodies back.
  std::vector<Placed> placed(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (Rigidbody* rb = p->muscle(i).body.get(); rb && rb->handle())
      placed[static_cast<size_t>(i)] = {rb->position(), rb->rotation()};

  transform().setLocalScale(baseScale_ * s);

  for (int i : order_) {
    Rigidbody* rb = p->muscle(i).body.get();
    if (!rb || !rb->handle()) continue;
    Placed& pl = placed[static_cast<size_t>(i)];
    pl.position = centre + (pl.position - centre) * k;
    rb->transform().setPositionAndRotation(pl.position, pl.rotation);
    w.teleportBody(rb->handle(), Pose{pl.position, pl.rotation});
  }
  for (Collider* c : gameObject()->getComponentsInChildren<Collider>(true)) c->refreshShape();
  for (int i = 0; i < n; ++i)
    if (Rigidbody* rb = p->muscle(i).body.get()) {
      // The floor is the smaller of the starting mass and 1. At scale 0.5 a limb of 2 would drop
      // to 0.25 and is held at 1, while a limb of 0.4 keeps 0.4.
      const float base = baseMass_[static_cast<size_t>(i)];
      rb->setMass(std::max(base * s * s * s, std::min(base, kMinLimbMass)));
    }

  // Joints: made again with scaled anchors. The joint takes its rest rotation from the
  // bodies' poses at creation, so the body is briefly put at its rest pose relative to
  // the connected body, then back where it was.
  for (int i : order_) {
    const Muscle& m = p->muscle(i);
    Rigidbody* rb = m.body.get();
    ConfigurableJoint* j = m.joint.get();
    if (!rb || !j || !j->handle() || !rb->handle()) continue;
    Rigidbody* other = j->connectedBody();
    if (!other || !other->handle()) continue;
    const Pose b = w.bodyPose(other->handle());
    const quat qa = glm::normalize(b.rotation * m.restRotation);
    const vec3 anchorWorld =
        b.position + b.rotation * (m.connectedAnchor * other->transform().lossyScale().x);
    // Solves for the body position that lays its own anchor on the connected body's anchor under
    // the rest rotation qa, so the joint is created with no gap.
    const vec3 xa = anchorWorld - qa * (j->anchor() * rb->transform().lossyScale().x);
    w.teleportBody(rb->handle(), Pose{xa, qa});
    j->setAnchor(j->anchor());  // rebuilds the joint from the poses now
    const Placed& pl = placed[static_cast<size_t>(i)];
    w.teleportBody(rb->handle(), Pose{pl.position, pl.rotation});
  }
  // Set last, so a call that returned early still sees a difference and tries again.
  applied_ = s;
}

}  // namespace rf
