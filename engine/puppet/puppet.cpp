/*
 * Builds an array of muscles from the body and target lists, then passes motion both ways: pin()
 * gives bodies velocity changes toward their targets, and map() writes body poses back into the
 * target nodes. map() also stores the animated local pose that restoreTargets() puts back, so a
 * muscle is restored only once map() has seen it. The very first map() runs the other way and
 * places the bodies on the targets. Parents, children and mapOrder_ are indices into muscles_, so
 * setupMuscles() rebuilds them together.
 */
#include "engine/puppet/puppet.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/pin_math.h"
#include "engine/puppet/puppet_system.h"

namespace rf {
namespace {

// Counts the node itself, so a scene root is 1 and null is 0.
int depthOf(const Transform* t) {
  int d = 0;
  for (; t; t = t->parent()) ++d;
  return d;
}

}  // namespace

// The two methods are bound through one-argument wrappers, since disconnectMuscleRecursive() also
// takes a mode and a flag.
void Puppet::reflect(TypeBuilder<Puppet>& t) {
  t.field("pinWeight", &Puppet::pinWeight)
      .field("mappingWeight", &Puppet::mappingWeight)
      .field("pinPow", &Puppet::pinPow)
      .field("pinDistanceFalloff", &Puppet::pinDistanceFalloff)
      .field("fixTargetTransforms", &Puppet::fixTargetTransforms)
      .field("internalCollisions", &Puppet::internalCollisions)
      .field("bodies", &Puppet::bodies)
      .field("targets", &Puppet::targets)
      .field("jointErrorReduction", &Puppet::jointErrorReduction)
      .field("followBody", &Puppet::followBody)
      .field("getUpTime", &Puppet::getUpTime)
      .field("holdDrag", &Puppet::holdDrag)
      .field("calmSpeed", &Puppet::calmSpeed)
      .field("calmDrag", &Puppet::calmDrag)
      .field("calmFriction", &Puppet::calmFriction)
      .field("calmBrake", &Puppet::calmBrake)
      .field("calmSpinBrake", &Puppet::calmSpinBrake)
      .method("disconnectMuscleRecursive", &Puppet::severFrom)
      .method("explodeMuscleRecursive", &Puppet::explodeFrom);
}

void Puppet::awake() {
  Engine::current().system<PuppetSystem>().add(this);
  setupMuscles();
}

// Makes the next start() or pin() apply the ignored collider pairs again.
void Puppet::onEnable() { collisionsApplied_ = false; }

void Puppet::start() {
  if (!collisionsApplied_) collisionsApplied_ = applyInternalCollisions();
}

// Safe to repeat only in the sense that strength and connection survive; captured poses are
// dropped, and the rest relation is measured anew from wherever the bodies are at the call.
void Puppet::setupMuscles() {
  if (bodies.size() != targets.size())
    log::warn("puppet on '{}': {} bodies but {} targets; using the first {}", name(), bodies.size(),
              targets.size(), std::min(bodies.size(), targets.size()));
  const size_t n = std::min(bodies.size(), targets.size());
  std::vector<Muscle> old;
  old.swap(muscles_);
  muscles_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Muscle& m = muscles_[i];
    m.body = bodies[i];
    m.target = targets[i];
    // State carries over by slot, and only if the slot holds the same body; a body moved to
    // another slot starts again connected, with strength 1.
    if (i < old.size() && old[i].body == m.body) {
      m.strength = old[i].strength;
      m.connected = old[i].connected;
    }
    if (!m.body) log::warn("puppet on '{}': muscle {} has no body", name(), i);
  }
  // Parents: the joint's connected body, else the nearest ancestor that is a muscle.
  for (size_t i = 0; i < n; ++i) {
    Muscle& m = muscles_[i];
    Rigidbody* rb = m.body.get();
    if (!rb) continue;
    ConfigurableJoint* j = rb->gameObject()->getComponent<ConfigurableJoint>();
    m.joint = j;
    int parent = j ? muscleIndex(j->connectedBody()) : -1;
    // A Rigidbody that is in neither list gives -1, so the climb goes on past it.
    for (Transform* t = rb->transform().parent(); parent < 0 && t; t = t->parent())
      if (auto* prb = t->gameObject()->getComponent<Rigidbody>()) parent = muscleIndex(prb);
    // A muscle listed as its own child would make collect() recurse without end.
    m.parent = parent == static_cast<int>(i) ? -1 : parent;
    Rigidbody* other = j ? j->connectedBody() : nullptr;
    if (other) {
      const Transform &a = rb->transform(), &b = other->transform();
      const quat qb = b.rotation();
      m.restRotation = glm::normalize(glm::inverse(qb) * a.rotation());
      // Takes the world anchor into the connected body's frame: an unrotated body at height 1 with
      // scale 2 and an anchor at height 3 give (3 - 1) / 2 = 1. Dividing by x alone relies on even
      // scale.
      m.connectedAnchor =
          glm::inverse(qb) * (a.transformPoint(j->anchor()) - b.position()) / b.lossyScale().x;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (int p = muscles_[i].parent; p >= 0)
      muscles_[static_cast<size_t>(p)].children.push_back(static_cast<int>(i));
  mapOrder_.resize(n);
  for (size_t i = 0; i < n; ++i) mapOrder_[i] = static_cast<int>(i);
  std::vector<int> depth(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (GameObject* t = muscles_[i].target.get()) depth[i] = depthOf(&t->transform());
  // map() writes world poses, and moving a node carries its children, so a parent must be written
  // before them. Depths {3, 1, 2} give the order {1, 2, 0}; equal depths keep list order.
  std::stable_sort(mapOrder_.begin(), mapOrder_.end(),
                   [&](int a, int b) { return depth[size_t(a)] < depth[size_t(b)]; });
  scratch_.reserve(n);
}

int Puppet::muscleIndex(const Rigidbody* body) const {
  // Null must stop here, or it would match a muscle whose body is missing.
  if (!body) return -1;
  for (size_t i = 0; i < muscles_.size(); ++i)
    if (muscles_[i].body.get() == body) return static_cast<int>(i);
  // Before setupMuscles ran (or for bodies listed but not set up yet).
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].get() == body) return static_cast<int>(i);
  return -1;
}

// Compares the name of the body's object, not the target's; the lowest index wins among equal
// names.
int Puppet::muscleIndex(std::string_view n) const {
  for (size_t i = 0; i < muscles_.size(); ++i)
    if (Rigidbody* rb = muscles_[i].body.get(); rb && rb->gameObject()->name() == n)
      return static_cast<int>(i);
  return -1;
}

void Puppet::setMuscleTarget(int i, GameObject* t) {
  if (i < 0 || i >= muscleCount()) {
    log::warn("puppet on '{}': no muscle {}", name(), i);
    return;
  }
  Muscle& m = muscles_[static_cast<size_t>(i)];
  m.target = t;
  // The stored pose belongs to the old node; restoreTargets() must not write it into the new one
  // before map() captures afresh.
  m.captured = false;
  if (static_cast<size_t>(i) < targets.size()) targets[static_cast<size_t>(i)] = t;
}

bool Puppet::isConnected(int i) const {
  return i >= 0 && i < muscleCount() && muscles_[static_cast<size_t>(i)].connected;
}

// Lists the muscle first, then its whole subtree; the index must be valid.
void Puppet::collect(int index, std::vector<int>& out) const {
  out.push_back(index);
  for (int c : muscles_[static_cast<size_t>(index)].children) collect(c, out);
}

// For a chain 1-2-3 cut at 1, all three stop being pinned; Sever disables joint 1, Explode joints
// 1, 2 and 3.
void Puppet::disconnectMuscleRecursive(int index, DisconnectMode mode, bool deactivate) {
  if (index < 0 || index >= muscleCount()) {
    log::warn("puppet on '{}': cannot disconnect muscle {} of {}", name(), index, muscleCount());
    return;
  }
  scratch_.clear();
  collect(index, scratch_);
  for (int i : scratch_) {
    Muscle& m = muscles_[static_cast<size_t>(i)];
    m.connected = false;
    // Sever cuts only the piece's joint to the rest; explode every joint inside it too.
    if ((i == index || mode == DisconnectMode::Explode) && m.joint) m.joint->setEnabled(false);
  }
  if (deactivate) {
    for (int i : scratch_)
      if (Rigidbody* rb = muscles_[static_cast<size_t>(i)].body.get()) rb->gameObject()->setActive(false);
    // Only the top target is switched off; nodes below it in the scene tree go inactive with it.
    if (GameObject* t = muscles_[static_cast<size_t>(index)].target.get()) t->setActive(false);
  }
}

// Returns true when there is nothing left to do. It is all or nothing: one collider without a
// handle ends it before any pair is set.
bool Puppet::applyInternalCollisions() {
  if (internalCollisions) return true;
  std::vector<Collider*> own;
  for (const Muscle& m : muscles_) {
    Rigidbody* rb = m.body.get();
    if (!rb) continue;
    // The search also reaches colliders of muscle bodies nested below; the body test keeps each
    // with its own muscle.
    for (Collider* c : rb->gameObject()->getComponentsInChildren<Collider>())
      if (c->attachedRigidbody() == rb) {
        if (!c->handle()) return false;  // not in the simulation yet: try again later
        own.push_back(c);
      }
  }
  // Visits each pair once: 16 colliders make 120 calls.
  for (size_t a = 0; a < own.size(); ++a)
    for (size_t b = a + 1; b < own.size(); ++b) Physics::ignoreCollision(own[a], own[b]);
  return true;
}

void Puppet::restoreTargets() {
  if (!fixTargetTransforms) return;
  for (Muscle& m : muscles_) {
    GameObject* t = m.target.get();
    if (!t || !m.captured) continue;
    t->transform().setLocalPosition(m.animatedPosition);
    t->transform().setLocalRotation(m.animatedRotation);
  }
}

// The order matters: followTargets() places the skeleton whose poses are read below, and settle()
// comes before the pinWeight test so that a limp figure is still steadied.
void Puppet::pin(float dt) {
  if (!collisionsApplied_ && started()) collisionsApplied_ = applyInternalCollisions();
  followTargets(dt);
  if (steadied) settle(dt);
  else setJointFriction(0);
  if (pinWeight <= 0 || (followBody && !onGround_)) return;
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps) return;
  for (Muscle& m : muscles_) {
    if (!m.connected) continue;
    Rigidbody* rb = m.body.get();
    GameObject* t = m.target.get();
    if (!rb || !t || !rb->handle() || rb->isKinematic() || !t->activeInHierarchy()) continue;
    const quat tq = t->transform().rotation();
    const vec3 x = rb->worldCenterOfMass();
    // Where the body's centre of mass would lie if the body had the target's pose. The velocity
    // change acts at that centre, so the offset is measured there and not between pivots.
    const vec3 xt = t->transform().position() + tq * rb->centerOfMass();
    const vec3 d = xt - x;
    // With pinPow 4, a pinWeight of 0.5 gives 0.0625; with falloff 5, an offset of 0.5 units
    // divides that by 2.25.
    const float w = pinWeightFactor(pinWeight, pinPow, m.strength, glm::dot(d, d), pinDistanceFalloff);
    if (w <= 0) continue;
    PinCorrection c = pinCorrection(x, rb->velocity(), rb->rotation(), rb->angularVelocity(), xt, tq, w, dt);
    steer(ps->world(), *rb, c.linear, c.angular);
  }
}

// Measures all held limbs before acting on any, because a single fast limb keeps the whole figure
// out of the calm state.
void Puppet::settle(float dt) {
  auto held = [](const Muscle& m) {
    const Rigidbody* rb = m.body.get();
    return m.connected && rb && rb->handle() && !rb->isKinematic();
  };
  float fastest = 0;
  for (const Muscle& m : muscles_)
    if (held(m)) fastest = std::max(fastest, glm::length(m.body->velocity()));
  // The test is strict, so calmSpeed 0 means never calm.
  const bool calm = fastest < calmSpeed;
  // Calm, the drag alone leaves the last of the fall into the hanging pose (a leg or a
  // folding back) creeping for seconds: friction in the joints holds the pose it is in.
  setJointFriction(calm ? calmFriction : 0.0f);
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps) return;
  // Calm, a brake (a friction against the world, not a drag) holds each limb where it
  // is: under the drag alone a steady push (gravity on a bent leg, a pull along a wall
  // the limb is pressed to) keeps the figure creeping at push / calmDrag for good.
  if (calm && (calmBrake > 0 || calmSpinBrake > 0))
    for (Muscle& m : muscles_)
      if (held(m)) ps->world().addBrake(m.body->handle(), calmBrake, calmSpinBrake);
  // The share of speed taken off in this step: 40 per second at dt 0.02 is 0.8. Without the upper
  // clamp, dt 0.05 would give 2 and reverse the motion.
  const float slow = std::clamp((calm ? calmDrag : holdDrag) * dt, 0.0f, 1.0f);
  if (slow <= 0) return;
  const vec3 g = Physics::gravity();
  // Without gravity, normalizing would divide by zero; a zero direction leaves no fall to spare,
  // so the full velocity is slowed.
  const vec3 down = glm::length(g) > 0 ? glm::normalize(g) : vec3(0);
  for (Muscle& m : muscles_) {
    if (!held(m)) continue;
    Rigidbody* rb = m.body.get();
    vec3 v = rb->velocity();
    // With gravity along -y, (3, -5, 0) becomes (3, 0, 0), while a rising (3, 5, 0) is slowed
    // whole.
    if (!calm) v -= down * std::max(glm::dot(v, down), 0.0f);  // the fall is left alone
    steer(ps->world(), *rb, -v * slow, -rb->angularVelocity() * slow);
  }
}

void Puppet::placeBodiesOnPose() {
  posed_ = true;
  for (int i : mapOrder_) {
    Muscle& m = muscles_[static_cast<size_t>(i)];
    GameObject* t = m.target.get();
    Rigidbody* rb = m.body.get();
    if (!m.connected || !t || !rb || !rb->handle() || !t->activeInHierarchy()) continue;
    // Parents come first, so a nested body is placed after the body that carries it.
    rb->transform().setPositionAndRotation(t->transform().position(), t->transform().rotation());
    // Speed gathered in steps before the first map() would carry the body off its new pose.
    rb->setVelocity(vec3(0));
    rb->setAngularVelocity(vec3(0));
  }
}

void Puppet::steer(PhysicsWorld& world, const Rigidbody& rb, const vec3& dv, const vec3& dw) {
  if (!rb.handle()) return;
  world.addForce(rb.handle(), dv, ForceMode::VelocityChange);
  world.addTorque(rb.handle(), dw, ForceMode::VelocityChange);
}

void Puppet::setJointFriction(float torque) {
  // pin() calls this every step, so joints are written only on a change. Exact comparison is
  // enough, as the values are 0 or calmFriction unaltered.
  if (torque == jointFriction_) return;
  jointFriction_ = torque;
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps) return;
  for (Muscle& m : muscles_)
    if (ConfigurableJoint* j = m.joint.get(); j && j->handle())
      ps->world().setJointFriction(j->handle(), m.connected ? torque : 0.0f);
}

void Puppet::map() {
  const float mw = math::clamp01(mappingWeight);
  for (int i : mapOrder_) {
    Muscle& m = muscles_[static_cast<size_t>(i)];
    GameObject* t = m.target.get();
    if (!t) continue;
    Transform& x = t->transform();
    // Read before this node is overwritten, and in local terms, so a parent moved earlier in the
    // loop does not alter it.
    m.animatedPosition = x.localPosition();
    m.animatedRotation = x.localRotation();
    m.captured = true;
    if (!posed_) continue;  // the first frame shows the animated pose; the bodies go there
    Rigidbody* rb = m.body.get();
    const float w = m.connected ? mw : 1.0f;
    if (w <= 0 || !rb || !rb->handle() || !t->activeInHierarchy()) continue;
    // The drawn pose: between the last two physics steps, so the figure moves evenly.
    const Pose drawn = rb->renderPose();
    vec3 p = drawn.position;
    quat q = drawn.rotation;
    if (w < 1) {
      // At weight 0.25, a node at 0 and a body at 4 give 1. A child node starts from where its
      // parent's move in this pass has carried it.
      p = glm::mix(x.position(), p, w);
      q = glm::slerp(x.rotation(), q, w);
    }
    x.setPositionAndRotation(p, glm::normalize(q));
  }
  // Waits for the loop to end, when every target has been captured and still stands in its
  // animated pose.
  if (!posed_) placeBodiesOnPose();
}

}  // namespace rf
