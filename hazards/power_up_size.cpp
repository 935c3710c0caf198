/*
 * The first entry switches the listed objects and starts a routine that ramps the figure's scale
 * over several frames.
 */
#include "hazards/power_up_size.h"

#include "engine/core/math.h"
#include "engine/core/time.h"

void powerUpSize::start() { bomb = gameObject()->getComponent<::bomb>(); }

void powerUpSize::onTriggerEnter(rf::Collider&) {
  if (isentered) return;
  // On runs before off, so an object in both lists ends up off.
  for (auto& g : turnOnObject)
    if (g) g->setActive(true);
  for (auto& g : turnOffObject)
    if (g) g->setActive(false);
  isentered = true;
  startRoutine(IncreaseScale());
}

rf::Routine powerUpSize::IncreaseScale() {
  float t = 0;
  while (t <= durationOfIncease) {
    // A zero duration scales fully on the one frame it runs (not 0/0).
    const float k = durationOfIncease > 0 ? rf::math::clamp01(t / durationOfIncease) : 1.0f;
    // With scalingAmount 10 and duration 2, t = 1 gives k = 0.5 and scale 5.5.
    if (figureScaling) figureScaling->masterScale = 1 + (scalingAmount - 1) * k;
    t += rf::Time::deltaTime();
    co_await rf::nextFrame();
  }
  if (scalingAmount < 1 && bomb) bomb->blast();
}
