/*
 * Rewrites a constant push from its strength and direction every frame.
 */
#include "hazards/constant_force_apply.h"

#include "engine/core/game_object.h"

void ConstantForceApplyZo::start() {
  // A component on this object replaces a wired reference; without one, the wired reference stays.
  if (auto* own = gameObject()->getComponent<rf::ConstantForce>()) steadyForce = own;
  applyForce();
}

void ConstantForceApplyZo::update() { applyForce(); }

void ConstantForceApplyZo::applyForce() {
  if (steadyForce) steadyForce->force = forceMagnitude * rf::math::normalizeSafe(forceDirection);
}
