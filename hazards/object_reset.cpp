/*
 * Each resetter's start hands its rotation to startResetting, which fixes the target pose and
 * launches the endless wait-and-reset routine.
 */
#include "hazards/object_reset.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

void ObjectResetBase::startResetting(const rf::quat& rotation) {
  rb = gameObject()->getComponent<rf::Rigidbody>();
  initialPosition = fixedPosition_;
  initialRotation = rotation;
  startRoutine(resetForever());
}

rf::Routine ObjectResetBase::resetForever() {
  for (;;) {
    co_await rf::waitSeconds(period_);
    ResetToInitialPosition();
  }
}

void ObjectResetBase::ResetToInitialPosition() {
  if (rb) {
    rb->setIsKinematic(true);  // drops the motion it had
    // The body is left dynamic, whatever it was before the reset.
    rb->setIsKinematic(false);
  }
  transform().setPositionAndRotation(initialPosition, initialRotation);
}

void ObjectResetZo::start() { startResetting(transform().rotation()); }

// Negative w and y give the same turn as positive ones: 2 x acos(0.17279) is about 160.1 degrees.
void ObjectResetZo2::start() { startResetting(fixedRotation()); }

void ObjectResetZo2::MoveObject() {
  transform().translate(rf::math::normalizeSafe(moveDirection) * moveSpeed * rf::Time::deltaTime());
}
