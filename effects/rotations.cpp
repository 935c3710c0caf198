/*
 * Turns objects once per frame, either by writing world Euler angles or by applying a small
 * relative rotation.
 */
#include "effects/rotations.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

void Rotate::start() { angle = transform().eulerAngles(); }

void Rotate::update() {
  // Adds to the stored angle without reading the transform back, so x can pass 360 and outside
  // rotations are overwritten.
  angle.x += rf::Time::deltaTime() * speed;
  transform().setEulerAngles(angle);
}

void RotateObj::update() { transform().rotate(rotDir * rotateSpeed * rf::Time::deltaTime()); }

void WingsRotation::update() {
  rf::vec3 e = transform().eulerAngles();
  e.y += rotationSpeed * rf::Time::deltaTime();
  transform().setEulerAngles(e);
}

void FidgetRotation::update() { transform().rotate(rf::vec3(0, rotationSpeed * rf::Time::deltaTime(), 0)); }

void Rotater::update() { transform().rotate(rf::vec3(0, Speed, 0)); }
