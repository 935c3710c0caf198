/*
 * Keeps the component registered with the physics system from enable to disable, and hands its
 * non-zero vectors to the Rigidbody at each apply().
 */
#include "engine/physics/constant_force.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace rf {

ConstantForce::~ConstantForce() {
  if (system_) system_->removeConstantForce(this);
}

void ConstantForce::reflect(TypeBuilder<ConstantForce>& t) {
  t.field("force", &ConstantForce::force)
      .field("relativeForce", &ConstantForce::relativeForce)
      .field("torque", &ConstantForce::torque)
      .field("relativeTorque", &ConstantForce::relativeTorque);
}

void ConstantForce::onEnable() {
  system_ = &PhysicsSystem::get();
  system_->addConstantForce(this);
}

void ConstantForce::onDisable() {
  if (system_) system_->removeConstantForce(this);
  // Null marks it as unregistered, so the destructor after a disable does not remove it a second
  // time.
  system_ = nullptr;
}

void ConstantForce::apply() {
  // Looked up afresh on each call, so no pointer to a removed Rigidbody is kept between steps.
  Rigidbody* rb = gameObject()->getComponent<Rigidbody>();
  if (!rb || !rb->handle()) return;
  if (force != vec3(0.0f)) rb->addForce(force);
  if (relativeForce != vec3(0.0f)) rb->addRelativeForce(relativeForce);
  if (torque != vec3(0.0f)) rb->addTorque(torque);
  if (relativeTorque != vec3(0.0f)) rb->addRelativeTorque(relativeTorque);
}

}  // namespace rf
