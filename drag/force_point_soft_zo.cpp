/*
 * Pulls the picked body with a spring force less a share of its velocity, and ties the pin weights
 * to the picked figure number.
 */
#include "drag/force_point_soft_zo.h"

#include "engine/physics/rigidbody.h"

void forcePointSoftZo::forceStep(rf::vec3 part) {
  float length = 0;
  const rf::vec3 u = towardFinger(part, &length);
  forceMagnitude = length * springForce;
  rf::Rigidbody* body = selectNearestJoint->closestBody.get();
  if (!body) return;
  const rf::vec3 v = body->velocity();
  drawLine(part);
  if (pullHand(u, forceMagnitude)) return;
  push(body, u * forceMagnitude - v * dampingFactor);
}

void forcePointSoftZo::heldPins() {
  const float chosen = selectNearestJoint->choosenRagdoll;
  if (!istheretwoBody) {
    if (chosen != 0 && puppet) puppet->pinWeight = kLimpPin;
    return;
  }
  twoFigurePins(chosen);
}

void forcePointSoftZo::onRelease() {
  // With the number back at 0, heldPins leaves a single figure's pin alone until a figure part is
  // picked again.
  if (selectNearestJoint) selectNearestJoint->choosenRagdoll = 0;
}
