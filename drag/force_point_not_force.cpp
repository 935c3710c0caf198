/*
 * Pulls the picked object without damping, provided its name matches; holds() has to be true
 * first, because forceStep uses the collider unchecked.
 */
#include "drag/force_point_not_force.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

void forcePointNotForce::onTouchStart() {
  if (puppet) puppet->pinWeight = kRelaxedPin;
}

bool forcePointNotForce::holds() const { return selectNearestJoint && selectNearestJoint->closestCollider; }

void forcePointNotForce::forceStep(rf::vec3 part) {
  // Leaving here keeps forceMagnitude at its previous value.
  if (selectNearestJoint->closestCollider->gameObject()->name() != "spike") return;
  float length = 0;
  const rf::vec3 u = towardFinger(part, &length);
  forceMagnitude = length * springForce;
  drawLine(part);
  push(selectNearestJoint->closestBody.get(), u * forceMagnitude);
}
