/*
 * Connects a ParticleEmitter to a game object. The component's public fields are the source of
 * truth: they are copied into the emitter's settings before it plays, emits or steps, so a field
 * edited at run time takes effect at the next of these calls. update() advances the emitter with
 * the object's transform and then watches for the effect to die out, while collect() hands the
 * live particles on for drawing.
 */
#include "engine/render/particle_system.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/internal/live_list.h"

namespace rf {

using Systems = detail::LiveList<ParticleSystem>;

const std::vector<ParticleSystem*>& ParticleSystem::all() { return Systems::items(); }

void ParticleSystem::syncSettings() {
  ParticleSettings& s = emitter_.settings;
  s.duration = duration;
  s.looping = looping;
  s.startLifetime = startLifetime;
  s.startSpeed = startSpeed;
  s.startSize = startSize;
  s.startRotation = startRotation;
  s.rotationSpeed = rotationSpeed;
  s.startColor = startColor;
  s.endColor = endColor;
  s.endSize = endSize;
  s.gravityModifier = gravityModifier;
  s.drag = drag;
  s.emissionRate = emissionRate;
  s.burstCount = burstCount;
  // Clamped because the field is a plain int that may hold a number outside the enum: 7 becomes 3,
  // the box.
  s.shape = EmitShape(math::clamp(shape, 0, 3));
  s.shapeRadius = shapeRadius;
  s.coneAngle = coneAngle;
  s.shapeSize = shapeSize;
  s.worldSpace = simulationSpace != 0;
  s.maxParticles = maxParticles;
  s.sprite = ParticleShape(math::clamp(sprite, 0, 3));
  s.additive = additive;
  // A negative seed wraps to a large unsigned value, -1 to 4294967295, so it still counts as a
  // fixed seed; only 0 leaves the emitter on its own.
  s.seed = uint32_t(seed);
}

void ParticleSystem::play() {
  // Must come before emitter_.play(), which reads the seed and reserves storage for maxParticles.
  syncSettings();
  emitter_.play();
  wasPlaying_ = true;
}

void ParticleSystem::stop() { emitter_.stop(false); }
void ParticleSystem::stopAndClear() { emitter_.stop(true); }
void ParticleSystem::clear() { emitter_.clear(); }

// Works without play(). As it leaves wasPlaying_ alone, particles emitted this way do not trigger
// stopAction by themselves.
void ParticleSystem::emit(int count) {
  syncSettings();
  emitter_.emit(count, transform().localToWorldMatrix());
}

void ParticleSystem::onEnable() {
  Systems::add(this);
  if (playOnAwake) play();
}

void ParticleSystem::onDisable() { Systems::remove(this); }
ParticleSystem::~ParticleSystem() { Systems::remove(this); }

void ParticleSystem::update() {
  syncSettings();
  emitter_.step(Time::deltaTime(), transform().localToWorldMatrix());
  // wasPlaying_ is cleared before the action runs, so stopAction fires once per play(). An effect
  // ended by stop() also gets here, after its last particle has died; stopAndClear() gets here on
  // the next update.
  if (wasPlaying_ && !emitter_.isAlive()) {
    wasPlaying_ = false;
    if (stopAction == 1)
      gameObject()->setActive(false);
    else if (stopAction == 2)
      destroy(gameObject());
  }
}

// Does not sync the fields, so the particles are read under the same settings, simulation space
// included, that the last step, play or emit used.
void ParticleSystem::collect(std::vector<ParticleItem>& out) const {
  emitter_.collect(out, transform().localToWorldMatrix(), uint32_t(gameObject()->layer()));
}

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
  t.field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSize", &ParticleSystem::startSize)
      .field("startRotation", &ParticleSystem::startRotation)
      .field("rotationSpeed", &ParticleSystem::rotationSpeed)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("endSize", &ParticleSystem::endSize)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("drag", &ParticleSystem::drag)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("burstCount", &ParticleSystem::burstCount)
      .field("shape", &ParticleSystem::shape)
      .field("shapeRadius", &ParticleSystem::shapeRadius)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("shapeSize", &ParticleSystem::shapeSize)
      .field("simulationSpace", &ParticleSystem::simulationSpace)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("sprite", &ParticleSystem::sprite)
      .field("additive", &ParticleSystem::additive)
      .field("stopAction", &ParticleSystem::stopAction)
      .field("seed", &ParticleSystem::seed)
      .method("play", &ParticleSystem::play)
      .method("stop", &ParticleSystem::stop)
      .method("clear", &ParticleSystem::clear)
      .method("emit", &ParticleSystem::emit);
}

}  // namespace rf
