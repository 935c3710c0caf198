/*
 * Moves the object along local y with a decaying sine, computed each frame from the captured rest
 * position, so no drift builds up.
 */
#include "effects/elastic_effect.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

void ElasticEffect::start() {
  initialPosition = transform().localPosition();
  if (autoStart) StartElasticEffect();
}

void ElasticEffect::StartElasticEffect() {
  isElasticEffectActive = true;
  elapsedTime = 0;
}

void ElasticEffect::update() {
  if (!isElasticEffectActive) return;
  elapsedTime += rf::Time::deltaTime();
  const float t = elapsedTime;
  rf::vec3 p = initialPosition;
  p.y += amplitude * std::sin(frequency * t) * std::exp(-t / duration);
  transform().setLocalPosition(p);
  // At t = duration the decay factor is still e^-1, about 0.37, hence the explicit return to rest.
  if (elapsedTime >= duration) {
    isElasticEffectActive = false;
    transform().setLocalPosition(initialPosition);
  }
}
