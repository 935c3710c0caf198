#pragma once
// ElasticEffect: a damped vertical bounce of the object's local position about its rest
// position (captured on the first frame):
//   y = y0 + amplitude x sin(frequency x t) x e^(-t / duration)
// up first, then below rest, smaller each swing; at t >= duration the bounce ends with
// the object exactly at rest. StartElasticEffect starts again from t = 0 about the same
// rest position (from buttons and animation events too).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class ElasticEffect : public rf::Behaviour {
 public:
  float frequency = 2;  // radians per second
  float amplitude = 0.5f;
  float duration = 2;   // seconds: decay time and length of the bounce
  bool autoStart = true;
  rf::vec3 initialPosition{0, 0, 0};  // captured on the first frame
  float elapsedTime = 0;
  bool isElasticEffectActive = false;

  void start() override;
  void update() override;
  void StartElasticEffect();

  static void reflect(rf::TypeBuilder<ElasticEffect>& t) {
    t.field("frequency", &ElasticEffect::frequency)
        .field("amplitude", &ElasticEffect::amplitude)
        .field("duration", &ElasticEffect::duration)
        .field("autoStart", &ElasticEffect::autoStart)
        .field("initialPosition", &ElasticEffect::initialPosition)
        .field("elapsedTime", &ElasticEffect::elapsedTime)
        .field("isElasticEffectActive", &ElasticEffect::isElasticEffectActive)
        .method("StartElasticEffect", &ElasticEffect::StartElasticEffect);
  }
};
