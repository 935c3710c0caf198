/*
 * Ties a joint component to one joint in the physics world. tryCreate gathers the fields into a
 * JointDesc once the bodies involved are in the simulation, and returns false until then, so it
 * can be called again. Setters for bodies, anchors and axes destroy and re-create the joint, while
 * motion and limit setters update the existing one in place. Without a system, as after onDisable,
 * setters only store their value, and the next onEnable builds from it.
 */
#include "engine/physics/configurable_joint.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace rf {

namespace {
// Turns a setter's argument into the stored int. A value such as 5 is logged under the joint's and
// the field's name and stored as 2.
int checkedMotion(JointMotion m, const ConfigurableJoint& j, const char* field) {
  int v = int(m);
  if (v < 0 || v > 2) {
    log::warn("ConfigurableJoint '{}': {} {} is not 0 (locked), 1 (limited) or 2 (free); using free",
              j.gameObject() ? j.gameObject()->name() : "", field, v);
    return 2;
  }
  return v;
}
// The same fallback without a log, for ints that reflection wrote straight into the fields, past
// checkedMotion.
JointMotion motionOf(int v) { return v >= 0 && v <= 2 ? JointMotion(v) : JointMotion::Free; }
}  // namespace

ConfigurableJoint::~ConfigurableJoint() {
  // onDisable already clears system_, so this acts only on a joint destroyed while still
  // registered.
  if (system_) system_->removeJoint(this);
}

void ConfigurableJoint::reflect(TypeBuilder<ConfigurableJoint>& t) {
  t.field("connectedBody", &ConfigurableJoint::connectedBody_)
      .field("anchor", &ConfigurableJoint::anchor_)
      .field("axis", &ConfigurableJoint::axis_)
      .field("secondaryAxis", &ConfigurableJoint::secondaryAxis_)
      .field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor_)
      .field("connectedAnchor", &ConfigurableJoint::connectedAnchor_)
      .field("enableCollision", &ConfigurableJoint::enableCollision_)
      .field("xMotion", &ConfigurableJoint::xMotion_)
      .field("yMotion", &ConfigurableJoint::yMotion_)
      .field("zMotion", &ConfigurableJoint::zMotion_)
      .field("angularXMotion", &ConfigurableJoint::angularXMotion_)
      .field("angularYMotion", &ConfigurableJoint::angularYMotion_)
      .field("angularZMotion", &ConfigurableJoint::angularZMotion_)
      .field("linearLimit", &ConfigurableJoint::linearLimit_)
      .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit_)
      .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit_)
      .field("angularYLimit", &ConfigurableJoint::angularYLimit_)
      .field("angularZLimit", &ConfigurableJoint::angularZLimit_);
}

// Builds the limits from the current fields on each call. It repeats the range and sign handling
// of the setters because reflected writes skip them: a linearLimit_ of -0.5 goes out as 0.5.
// Angles pass through unchanged.
JointLimits ConfigurableJoint::limits() const {
  JointLimits l;
  l.linear = {motionOf(xMotion_), motionOf(yMotion_), motionOf(zMotion_)};
  l.angular = {motionOf(angularXMotion_), motionOf(angularYMotion_), motionOf(angularZMotion_)};
  l.linearLimit = std::abs(linearLimit_);
  l.lowAngularXLimit = lowAngularXLimit_;
  l.highAngularXLimit = highAngularXLimit_;
  l.angularYLimit = angularYLimit_;
  l.angularZLimit = angularZLimit_;
  return l;
}

void ConfigurableJoint::onEnable() {
  system_ = &PhysicsSystem::get();
  system_->addJoint(this);
  // The result is ignored: the joint stays registered with the system even when its bodies are not
  // ready yet.
  tryCreate();
}

void ConfigurableJoint::onDisable() {
  // Has to precede clearing system_, since release needs it to reach the world.
  release();
  if (system_) system_->removeJoint(this);
  system_ = nullptr;
}

// Returns whether a joint exists afterwards. Calling it with one already made changes nothing, so
// new field values need rebuild.
bool ConfigurableJoint::tryCreate() {
  if (!system_ || id_) return bool(id_);
  Rigidbody* own = gameObject()->getComponent<Rigidbody>();
  if (!own || !own->handle()) return false;
  Rigidbody* other = connectedBody_.get();
  if (other && !other->handle()) return false;  // made once that body is in the simulation
  // A joint connected to its own body is treated as having no connected body.
  if (other == own) other = nullptr;
  JointDesc d;
  d.body = own->handle();
  d.connected = other ? other->handle() : BodyId{};
  // Anchors are stored in local units and scaled here: (1, 0, 0) on an object with scale (2, 1, 1)
  // becomes (2, 0, 0). The connected anchor uses the other body's scale, or none when there is no
  // other body.
  d.anchor = anchor_ * transform().lossyScale();
  d.axis = axis_;
  d.secondaryAxis = secondaryAxis_;
  d.autoConfigureConnectedAnchor = autoConfigureConnectedAnchor_;
  d.connectedAnchor = other ? connectedAnchor_ * other->transform().lossyScale() : connectedAnchor_;
  d.limits = limits();
  d.enableCollision = enableCollision_;
  id_ = system_->world().createJoint(d);
  // Record the handles and limits the joint was requested with. This happens even if createJoint
  // gave back an empty id, in which case the function returns false.
  madeWith_[0] = d.body;
  madeWith_[1] = d.connected;
  appliedLimits_ = d.limits;
  return bool(id_);
}

void ConfigurableJoint::release() {
  if (id_ && system_) system_->world().destroyJoint(id_);
  // Cleared in every case, because tryCreate does nothing while an id is set.
  id_ = {};
}

// For values that are read only at creation. If a body is not in the simulation, the old joint is
// gone and none replaces it until tryCreate succeeds.
void ConfigurableJoint::rebuild() {
  if (!system_) return;
  release();
  tryCreate();
}

// Changes the limits without re-creating the joint. With no joint yet only appliedLimits_ is
// updated; tryCreate reads the fields afresh.
void ConfigurableJoint::applyLimits() {
  appliedLimits_ = limits();
  if (id_ && system_) system_->world().setJointLimits(id_, appliedLimits_);
}

void ConfigurableJoint::setConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  rebuild();
}
void ConfigurableJoint::setAnchor(const vec3& a) {
  anchor_ = a;
  rebuild();
}
void ConfigurableJoint::setAxis(const vec3& a) {
  axis_ = a;
  rebuild();
}
void ConfigurableJoint::setSecondaryAxis(const vec3& a) {
  secondaryAxis_ = a;
  rebuild();
}
void ConfigurableJoint::setAutoConfigureConnectedAnchor(bool a) {
  autoConfigureConnectedAnchor_ = a;
  rebuild();
}
void ConfigurableJoint::setConnectedAnchor(const vec3& a) {
  connectedAnchor_ = a;
  // With automatic configuration on, the value is just kept for later, and turning that off
  // rebuilds the joint with it.
  if (!autoConfigureConnectedAnchor_) rebuild();
}
void ConfigurableJoint::setEnableCollision(bool e) {
  enableCollision_ = e;
  rebuild();
}
void ConfigurableJoint::setXMotion(JointMotion m) {
  xMotion_ = checkedMotion(m, *this, "xMotion");
  applyLimits();
}
void ConfigurableJoint::setYMotion(JointMotion m) {
  yMotion_ = checkedMotion(m, *this, "yMotion");
  applyLimits();
}
void ConfigurableJoint::setZMotion(JointMotion m) {
  zMotion_ = checkedMotion(m, *this, "zMotion");
  applyLimits();
}
void ConfigurableJoint::setAngularXMotion(JointMotion m) {
  angularXMotion_ = checkedMotion(m, *this, "angularXMotion");
  applyLimits();
}
void ConfigurableJoint::setAngularYMotion(JointMotion m) {
  angularYMotion_ = checkedMotion(m, *this, "angularYMotion");
  applyLimits();
}
void ConfigurableJoint::setAngularZMotion(JointMotion m) {
  angularZMotion_ = checkedMotion(m, *this, "angularZMotion");
  applyLimits();
}
void ConfigurableJoint::setLinearLimit(float units) {
  // NaN and infinity are dropped without a log and the old limit stays. The sign is removed, so -2
  // is stored as 2.
  if (!std::isfinite(units)) return;
  linearLimit_ = std::abs(units);
  applyLimits();
}
// Unlike the linear limit, the angular limits keep their sign, so a range can reach below zero.
void ConfigurableJoint::setLowAngularXLimit(float d) {
  if (!std::isfinite(d)) return;
  lowAngularXLimit_ = d;
  applyLimits();
}
void ConfigurableJoint::setHighAngularXLimit(float d) {
  if (!std::isfinite(d)) return;
  highAngularXLimit_ = d;
  applyLimits();
}
void ConfigurableJoint::setAngularYLimit(float d) {
  if (!std::isfinite(d)) return;
  angularYLimit_ = d;
  applyLimits();
}
void ConfigurableJoint::setAngularZLimit(float d) {
  if (!std::isfinite(d)) return;
  angularZLimit_ = d;
  applyLimits();
}

}  // namespace rf
