/*
 * A limb's strike fixes the target position, starts the sinking routine and activates the event
 * objects without waiting for the button to arrive.
 */
#include "hazards/press_button.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"

void EventsButtonZo::startevents() {
  for (auto& e : events)
    if (e) e->setActive(true);
}

void PressButtonZo::onCollisionEnter(const rf::Collision& c) {
  if (!c.gameObject || !c.gameObject->compareTag("ragdoll") || isButtonAlreadyPressed) return;
  desiredPosition = transform().position() - rf::vec3(desiredXvalue, desiredYvalue, desiredZvalue);
  startRoutine(LerpToTargetPosition());
  callEvents();
  isButtonAlreadyPressed = true;
}

rf::Routine PressButtonZo::LerpToTargetPosition() {
  const rf::vec3 start = transform().position();
  float t = 0;
  while (t < 1) {
    transform().setPosition(start + (desiredPosition - start) * t);
    t += rf::Time::deltaTime() * moveSpeed;
    co_await rf::nextFrame();
  }
  // The loop ends without placing the button at t = 1, so this lands it exactly: in steps of 0.3
  // the last looped position is at 0.9.
  transform().setPosition(desiredPosition);
}

void PressButtonZo::callEvents() {
  if (auto* events = rf::findObjectOfType<EventsButtonZo>()) events->startevents();
}
