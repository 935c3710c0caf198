#pragma once
// Particle effect on an object: bursts and continuous emission, colour and size over
// life, gravity, world or local simulation space. Simulated in update() on scaled time
// (a time scale of 0 freezes it). With playOnAwake it starts every time it becomes
// active; stop() ends emission and lets live particles finish.
//
// Scene fields mirror ParticleSettings (particles.h); enums are ints:
// shape 0 sphere, 1 hemisphere, 2 cone, 3 box; sprite 0 soft disc, 1 disc, 2 square,
// 3 spark; simulationSpace 0 local, 1 world; stopAction 0 none, 1 disable the
// object, 2 destroy the object (when a non-looping effect has finished).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/particles.h"

namespace rf {

class ParticleSystem : public Component {
 public:
  float duration = 1;
  bool looping = true;
  bool playOnAwake = true;
  vec2 startLifetime{0.8f, 1.2f};
  vec2 startSpeed{2, 4};
  vec2 startSize{0.1f, 0.2f};
  vec2 startRotation{0, 360};
  vec2 rotationSpeed{0, 0};
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float endSize = 0.5f;
  float gravityModifier = 0;
  float drag = 0;
  float emissionRate = 10;
  int burstCount = 0;
  int shape = 0;
  float shapeRadius = 0.1f;
  float coneAngle = 25;
  vec3 shapeSize{1, 0.1f, 1};
  int simulationSpace = 1;
  int maxParticles = 500;
  int sprite = 0;
  float additive = 0;
  int stopAction = 0;
  int seed = 0;

  void play();
  void stop();  // stop emitting; live particles finish
  void stopAndClear();
  void clear();
  void emit(int count);
  bool isPlaying() const { return emitter_.isPlaying(); }
  bool isEmitting() const { return emitter_.isEmitting(); }
  bool isAlive() const { return emitter_.isAlive(); }
  int particleCount() const { return int(emitter_.particleCount()); }
  const ParticleEmitter& emitter() const { return emitter_; }

  // Appends this frame's particles (render system).
  void collect(std::vector<ParticleItem>& out) const;

  void onEnable() override;
  void onDisable() override;
  void update() override;
  ~ParticleSystem() override;

  static const std::vector<ParticleSystem*>& all();
  static void reflect(TypeBuilder<ParticleSystem>& t);

 private:
  void syncSettings();
  ParticleEmitter emitter_;
  bool wasPlaying_ = false;
};

}  // namespace rf
