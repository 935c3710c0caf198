/*
 * Supplies the per-frame pull and the held pin weights for a drag that is weakened by a constant
 * factor instead of by velocity.
 */
#include "drag/force_point_1.h"

#include "engine/physics/rigidbody.h"

void forcePoint1::forceStep(rf::vec3 part) {
  float length = 0;
  const rf::vec3 u = towardFinger(part, &length);
  forceMagnitude = length * springForce * (1.0f - dampingFactor);
  drawLine(part);
  // A true result means the hand case has already been handled, so the push is skipped.
  if (pullHand(u, forceMagnitude)) return;
  push(selectNearestJoint->closestBody.get(), u * forceMagnitude);
}

void forcePoint1::heldPins() {
  const float chosen = selectNearestJoint->choosenRagdoll;
  if (!istheretwoBody) {
    if (puppet) puppet->pinWeight = kLimpPin;
    return;
  }
  twoFigurePins(chosen);
}
