/*
 * Ties a game object to a body in the physics world: enabling creates the body from the
 * component's fields, disabling destroys it, and both then rebind the object's colliders. While
 * the body exists the world has the last word on checked settings such as mass and drag, so those
 * setters write to it and read back what it kept. applied_ holds the settings as last handed over,
 * which lets applySettings find fields that were changed directly. Pushes go straight to the world
 * and their sizes are summed for the component, while move requests are only stored here as a
 * pending target.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/engine.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/internal/registry.h"
#include "engine/physics/physics_system.h"

namespace rf {

// system_ stays null until the first onEnable, so a component that was never enabled has no system
// entry to remove.
Rigidbody::~Rigidbody() {
  if (system_) system_->removeBody(this);
  physics_registry::remove(this);
}

// Null unless the component has a live body: onDisable clears id_ but leaves system_ set, so both
// must be tested. The accessors below rely on this to choose between the world and their fallback.
PhysicsWorld* Rigidbody::world() const { return system_ && id_ ? &system_->world() : nullptr; }

// The fields are bound directly, not through their setters, so a value written this way reaches
// the body only when applySettings compares it with applied_.
void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_)
      .field("useGravity", &Rigidbody::useGravity_)
      .field("isKinematic", &Rigidbody::isKinematic_)
      .field("constraints", &Rigidbody::constraints_)
      .field("collisionDetectionMode", &Rigidbody::collisionDetectionMode_)
      .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_)
      .method("WakeUp", &Rigidbody::wakeUp)
      .method("Sleep", &Rigidbody::sleep);
}

void Rigidbody::onEnable() {
  physics_registry::add(this);
  system_ = &PhysicsSystem::get();
  PhysicsWorld& w = system_->world();
  BodyDesc d;
  d.pose = Pose{transform().position(), transform().rotation()};
  d.mass = mass_;
  d.drag = drag_;
  d.angularDrag = angularDrag_;
  d.isKinematic = isKinematic_;
  d.useGravity = useGravity_;
  d.continuous = collisionDetectionMode_ != 0;
  d.user = reinterpret_cast<uint64_t>(this);
  id_ = w.createBody(d, gameObject()->name());
  // The server may have refused some values; keep what it holds.
  mass_ = w.mass(id_);
  drag_ = w.drag(id_);
  angularDrag_ = w.angularDrag(id_);
  // BodyDesc is not given the constraints or the spin limit, so they are set once the body exists
  // and read back like the rest.
  w.setConstraints(id_, constraints_);
  constraints_ = w.constraints(id_);
  w.setMaxAngularVelocity(id_, maxAngularVelocity_);
  maxAngularVelocity_ = w.maxAngularVelocity(id_);
  // Taken after the read-back, so the next applySettings sees no difference and sends nothing
  // twice.
  applied_ = {mass_,       drag_,        angularDrag_, maxAngularVelocity_,
              useGravity_, isKinematic_, constraints_, collisionDetectionMode_};
  seenVersion_ = transform().version();
  pendingMove_ = false;
  system_->addBody(this);
  system_->rebindColliders(gameObject());
}

// id_ is cleared first, so world() is already null for anything that asks during the teardown; the
// local copy still names the body to destroy. Rebinding comes last because destroyBody turns the
// attached colliders static, and they can only then look for another body.
void Rigidbody::onDisable() {
  if (!system_) return;
  PhysicsSystem* s = system_;
  BodyId id = id_;
  id_ = {};
  s->removeBody(this);
  s->world().destroyBody(id);
  // Colliders that were part of this body find their next body (or go static).
  s->rebindColliders(gameObject());
}

// Sends only the settings that differ from applied_. With a live body, a mass field changed from 2
// to -1 calls setMass(-1), the world keeps 2, and the field returns to 2.
void Rigidbody::applySettings() {
  if (mass_ != applied_.mass) setMass(mass_);
  if (drag_ != applied_.drag) setDrag(drag_);
  if (angularDrag_ != applied_.angularDrag) setAngularDrag(angularDrag_);
  if (maxAngularVelocity_ != applied_.maxAngularVelocity) setMaxAngularVelocity(maxAngularVelocity_);
  if (useGravity_ != applied_.useGravity) setUseGravity(useGravity_);
  if (isKinematic_ != applied_.isKinematic) {
    bool k = isKinematic_;
    isKinematic_ = applied_.isKinematic;
    setIsKinematic(k);
  }
  if (constraints_ != applied_.constraints) setConstraints(constraints_);
  if (collisionDetectionMode_ != applied_.collisionDetectionMode)
    setCollisionDetectionMode(collisionDetectionMode_);
}

// With a body the world checks the value and the field takes whatever it kept. Without one the
// same kind of check is made here, and the stored mass is used by the next onEnable.
void Rigidbody::setMass(float kg) {
  if (PhysicsWorld* w = world()) {
    w->setMass(id_, kg);
    mass_ = w->mass(id_);
  } else if (std::isfinite(kg) && kg > 0) {
    mass_ = kg;
  } else {
    log::warn("Rigidbody '{}': mass {} must be positive; ignored", gameObject() ? gameObject()->name() : "",
              kg);
  }
  applied_.mass = mass_;
}

// Zero is a legal drag, unlike mass.
void Rigidbody::setDrag(float d) {
  if (PhysicsWorld* w = world()) {
    w->setDrag(id_, d);
    drag_ = w->drag(id_);
  } else if (std::isfinite(d) && d >= 0) {
    drag_ = d;
  }
  applied_.drag = drag_;
}

void Rigidbody::setAngularDrag(float d) {
  if (PhysicsWorld* w = world()) {
    w->setAngularDrag(id_, d);
    angularDrag_ = w->angularDrag(id_);
  } else if (std::isfinite(d) && d >= 0) {
    angularDrag_ = d;
  }
  applied_.angularDrag = angularDrag_;
}

void Rigidbody::setIsKinematic(bool kinematic) {
  isKinematic_ = kinematic;
  applied_.isKinematic = kinematic;
  if (PhysicsWorld* w = world()) w->setKinematic(id_, kinematic);
}

void Rigidbody::setUseGravity(bool use) {
  useGravity_ = use;
  applied_.useGravity = use;
  if (PhysicsWorld* w = world()) w->setUseGravity(id_, use);
}

// Without a body, one bit outside FreezeAll refuses the whole value, not just that bit.
void Rigidbody::setConstraints(int flags) {
  if (PhysicsWorld* w = world()) {
    w->setConstraints(id_, flags);
    constraints_ = w->constraints(id_);
  } else if ((flags & ~FreezeAll) == 0) {
    constraints_ = flags;
  }
  applied_.constraints = constraints_;
}

// The field keeps the exact mode, but the world only learns whether it is nonzero.
void Rigidbody::setCollisionDetectionMode(int mode) {
  collisionDetectionMode_ = mode;
  applied_.collisionDetectionMode = mode;
  if (PhysicsWorld* w = world()) w->setContinuous(id_, mode != 0);
}

// NaN fails the v >= 0 test, so it is refused without a body too.
void Rigidbody::setMaxAngularVelocity(float v) {
  if (PhysicsWorld* w = world()) {
    w->setMaxAngularVelocity(id_, v);
    maxAngularVelocity_ = w->maxAngularVelocity(id_);
  } else if (v >= 0) {
    maxAngularVelocity_ = v;
  }
  applied_.maxAngularVelocity = maxAngularVelocity_;
}

vec3 Rigidbody::velocity() const {
  PhysicsWorld* w = world();
  return w ? w->velocity(id_) : vec3(0.0f);
}
// Velocity has no field here: without a body the call does nothing, and a later onEnable does not
// restore it.
void Rigidbody::setVelocity(const vec3& v) {
  if (PhysicsWorld* w = world()) w->setVelocity(id_, v);
}
vec3 Rigidbody::angularVelocity() const {
  PhysicsWorld* w = world();
  return w ? w->angularVelocity(id_) : vec3(0.0f);
}
void Rigidbody::setAngularVelocity(const vec3& v) {
  if (PhysicsWorld* w = world()) w->setAngularVelocity(id_, v);
}
vec3 Rigidbody::getPointVelocity(const vec3& p) const {
  PhysicsWorld* w = world();
  return w ? w->pointVelocity(id_, p) : vec3(0.0f);
}

vec3 Rigidbody::centerOfMass() const {
  PhysicsWorld* w = world();
  return w ? w->centerOfMass(id_) : vec3(0.0f);
}
// The pinned centre lives only in the world's body, so it goes when onDisable destroys that body.
void Rigidbody::setCenterOfMass(const vec3& local) {
  if (PhysicsWorld* w = world()) w->setCenterOfMass(id_, local);
}
void Rigidbody::resetCenterOfMass() {
  if (PhysicsWorld* w = world()) w->resetCenterOfMass(id_);
}
vec3 Rigidbody::worldCenterOfMass() const {
  PhysicsWorld* w = world();
  return w ? w->worldCenterOfMass(id_) : transform().position();
}
vec3 Rigidbody::inertiaTensor() const {
  PhysicsWorld* w = world();
  return w ? w->inertiaTensor(id_) : vec3(0.0f);
}

vec3 Rigidbody::position() const {
  PhysicsWorld* w = world();
  return w ? w->bodyPose(id_).position : transform().position();
}
quat Rigidbody::rotation() const {
  PhysicsWorld* w = world();
  return w ? w->bodyPose(id_).rotation : transform().rotation();
}
// Only stores the target. The first call of a pair fills the other half from the current pose, so
// movePosition(p) then moveRotation(q), in either order, leaves {p, q} pending, and a lone call
// keeps the other half as it was.
void Rigidbody::movePosition(const vec3& p) {
  if (!pendingMove_) moveRotation_ = rotation();
  movePosition_ = p;
  pendingMove_ = true;
}
void Rigidbody::moveRotation(const quat& q) {
  if (!pendingMove_) movePosition_ = position();
  moveRotation_ = q;
  pendingMove_ = true;
}

void Rigidbody::addForce(const vec3& f, ForceMode mode) {
  PhysicsWorld* w = world();
  if (!w) return;
  w->addForce(id_, f, mode);
  notePush(f, vec3(0.0f), mode);
}
void Rigidbody::addRelativeForce(const vec3& f, ForceMode mode) {
  PhysicsWorld* w = world();
  if (!w) return;
  w->addForce(id_, rotation() * f, mode);
  // The unrotated force will do, since notePush uses only its length and a rotation does not
  // change that.
  notePush(f, vec3(0.0f), mode);
}
void Rigidbody::addForceAtPosition(const vec3& f, const vec3& p, ForceMode mode) {
  PhysicsWorld* w = world();
  if (!w) return;
  w->addForceAtPosition(id_, f, p, mode);
  // The torque is taken about the centre of mass: a force (0, 10, 0) applied 2 units along +x from
  // it gives (0, 0, 20).
  notePush(f, glm::cross(p - worldCenterOfMass(), f), mode);
}
// This body is the one pulled. The world anchor is turned into the probe's frame so that it
// travels with the probe during the substeps: with an unturned probe at (1, 0, 0), anchor (1, 2,
// 0) becomes (0, 2, 0). Nothing is noted as a push, because the force is only worked out during
// the step.
void Rigidbody::addSpringPull(const Rigidbody& probe, const vec3& anchorWorld, const vec3& goal, float stiffness,
                              float damping, float scale, bool limitDamping, bool dampTarget, float maxStretch) {
  PhysicsWorld* w = world();
  if (!w || !probe.handle()) return;
  const Pose pose = w->bodyPose(probe.handle());
  SpringPull s;
  s.probe = probe.handle();
  s.anchor = glm::inverse(pose.rotation) * (anchorWorld - pose.position);
  s.goal = goal;
  s.stiffness = stiffness;
  s.damping = damping;
  s.scale = scale;
  s.limitDamping = limitDamping;
  s.dampTarget = dampTarget;
  s.maxStretch = maxStretch;
  w->addSpringPull(id_, s);
}
void Rigidbody::addTorque(const vec3& t, ForceMode mode) {
  PhysicsWorld* w = world();
  if (!w) return;
  w->addTorque(id_, t, mode);
  notePush(vec3(0.0f), t, mode);
}
void Rigidbody::addRelativeTorque(const vec3& t, ForceMode mode) {
  PhysicsWorld* w = world();
  if (!w) return;
  w->addTorque(id_, rotation() * t, mode);
  // Unlike a relative force, the torque must be passed in world space, because notePush turns it
  // back into the body's frame to divide by the inertia of each axis.
  notePush(vec3(0.0f), rotation() * t, mode);
}
void Rigidbody::addExplosionForce(float strength, const vec3& centre, float radius, float upwards,
                                  ForceMode mode) {
  PhysicsWorld* w = world();
  if (!w) return;
  w->addExplosionForce(id_, strength, centre, radius, upwards, mode);
  // The push's size as the world works it out (its direction does not matter here).
  const float d = glm::length(worldCenterOfMass() - centre), r = std::abs(radius);
  // Strength 100 and radius 10 at distance 4 note a push of 60; beyond the radius nothing is
  // noted, and radius 0 notes the full strength.
  if (r <= 0 || d <= r) notePush(vec3(strength * (r > 0 ? 1 - d / r : 1), 0, 0), vec3(0.0f), mode);
}

// Adds up the speed and spin changes that pushes ask for, as sizes rather than vectors, so two
// opposite pushes add instead of cancelling. A Force of 10 on mass 2 with a 0.02 step adds 10 *
// 0.02 / 2 = 0.1 to pushedSpeed_. Kinematic bodies are left out because the world ignores forces
// on them.
void Rigidbody::notePush(const vec3& force, const vec3& torque, ForceMode mode) {
  if (isKinematic_) return;
  // Force and Acceleration act over one fixed step; Acceleration and VelocityChange
  // leave the mass (and the inertia) out.
  const bool overStep = mode == ForceMode::Force || mode == ForceMode::Acceleration;
  const bool ofMass = mode == ForceMode::Force || mode == ForceMode::Impulse;
  const float step = overStep ? Time::fixedDeltaTime() : 1.0f;
  if (force != vec3(0.0f)) pushedSpeed_ += glm::length(force) * step / (ofMass && mass_ > 0 ? mass_ : 1.0f);
  if (torque == vec3(0.0f)) return;
  vec3 spin = glm::inverse(rotation()) * torque;  // in the body's frame, where the inertia is diagonal
  if (ofMass) {
    const vec3 inertia = inertiaTensor();
    // An axis with zero inertia counts as no spin, which also avoids dividing by zero.
    for (int i = 0; i < 3; ++i) spin[i] = inertia[i] > 0 ? spin[i] / inertia[i] : 0.0f;
  }
  pushedSpin_ += glm::length(spin) * step;
}

void Rigidbody::sleep() {
  if (PhysicsWorld* w = world()) w->sleep(id_);
}
void Rigidbody::wakeUp() {
  if (PhysicsWorld* w = world()) w->wakeUp(id_);
}
bool Rigidbody::isSleeping() const {
  PhysicsWorld* w = world();
  return w && w->isSleeping(id_);
}

Pose Rigidbody::renderPose() const {
  if (!stepped_ || isKinematic_) return Pose{transform().position(), transform().rotation()};
  const TimeState& ts = Engine::current().time();
  float alpha = ts.fixedDeltaTime > 0
                    ? math::clamp01(static_cast<float>(ts.fixedAccumulator / ts.fixedDeltaTime))
                    : 1.0f;
  return Pose{glm::mix(prevPose_.position, pose_.position, alpha),
              glm::slerp(prevPose_.rotation, pose_.rotation, alpha)};
}

}  // namespace rf
