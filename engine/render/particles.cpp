/*
 * Simulates particles on the CPU. step() first emits what the burst and the rate call for, then
 * ages and moves the whole pool, so a new particle already moves in the step that spawned it.
 * collect() turns the survivors into draw items without changing them. Positions and velocities
 * are stored in world or emitter space according to settings.worldSpace, and spawn(), step() and
 * collect() must all agree on it.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace rf {
namespace {
// Emitters use their own generator so effects never shift the game's random sequence.
std::atomic<uint32_t> seedCounter{0x9e3779b9u};
constexpr float kGravity = 9.81f;
}  // namespace

// The shared counter gives successive emitters different seeds. The low bit is forced on because a
// xorshift state of zero would stay zero forever.
ParticleEmitter::ParticleEmitter() : rng_(seedCounter.fetch_add(0x6d2b79f5u) | 1u) {}

float ParticleEmitter::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and strictly
  // below 1.
  return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::play() {
  // A fixed seed is reapplied only when emission is off, so calling play() during a cycle
  // continues the random sequence. Live particles are kept either way.
  if (settings.seed != 0 && !playing_) rng_ = settings.seed | 1u;
  particles_.reserve(size_t(std::max(settings.maxParticles, 0)));
  playing_ = true;
  finished_ = false;
  cycleTime_ = 0;
  emitDebt_ = 0;
  burstPending_ = true;  // the count is read when it fires, so settings may change until then
}

void ParticleEmitter::stop(bool clearAll) {
  playing_ = false;
  finished_ = false;
  burstPending_ = false;
  if (clearAll) particles_.clear();
}

void ParticleEmitter::emit(int n, const glm::mat4& world) {
  for (int i = 0; i < n; ++i) spawn(world);
}

void ParticleEmitter::spawn(const glm::mat4& world) {
  // At the limit new particles are dropped, not postponed; a limit of zero or less spawns nothing.
  if (int(particles_.size()) >= settings.maxParticles) return;
  const float pi = glm::pi<float>();
  glm::vec3 pos(0), dir(0, 1, 0);
  switch (settings.shape) {
    case EmitShape::Sphere:
    case EmitShape::Hemisphere: {
      // Picking the height z evenly spreads directions evenly over the sphere; picking an even
      // polar angle would crowd the poles. The cube root below likewise fills the ball evenly
      // instead of bunching at its centre.
      float z = random01() * 2 - 1, a = random01() * 2 * pi, r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), z, r * std::sin(a)};
      if (settings.shape == EmitShape::Hemisphere) dir.y = std::fabs(dir.y);
      pos = dir * settings.shapeRadius * std::cbrt(random01());
      break;
    }
    case EmitShape::Cone: {
      float a = random01() * 2 * pi;
      float cosMax = std::cos(glm::radians(std::clamp(settings.coneAngle, 0.0f, 90.0f)));
      // Even in the cosine, so directions cover the cone's cap evenly: at 60 degrees cosMax is 0.5
      // and c runs from 1 down to 0.5.
      float c = 1 - random01() * (1 - cosMax), s = std::sqrt(std::max(0.0f, 1 - c * c));
      dir = {s * std::cos(a), s * std::sin(a), c};
      float rr = settings.shapeRadius * std::sqrt(random01());
      pos = {rr * std::cos(a), rr * std::sin(a), 0};
      break;
    }
    case EmitShape::Box:
      pos = (glm::vec3(random01(), random01(), random01()) - 0.5f) * settings.shapeSize;
      dir = {0, 1, 0};
      break;
  }
  Particle p;
  p.velocity = dir * range(settings.startSpeed);
  p.position = pos;
  if (settings.worldSpace) {
    p.position = glm::vec3(world * glm::vec4(pos, 1));
    p.velocity = glm::mat3(world) * p.velocity;
    // Keep the speed in world units even when the emitter is scaled.
    float len = glm::length(glm::mat3(world) * dir);
    // With a uniform scale of 3 and speed 2, velocity is 6 long here and len is 3, which gives 2
    // again. The check avoids dividing by zero for a collapsed scale.
    if (len > 1e-6f) p.velocity /= len;
  }
  p.age = 0;
  // The floor keeps collect() from dividing by a zero lifetime.
  p.lifetime = std::max(range(settings.startLifetime), 1e-3f);
  p.size = std::max(range(settings.startSize), 0.0f);
  p.rotation = glm::radians(range(settings.startRotation));
  p.spin = glm::radians(range(settings.rotationSpeed));
  particles_.push_back(p);
}

void ParticleEmitter::step(float dt, const glm::mat4& world) {
  if (dt < 0) dt = 0;
  if (playing_) {
    if (burstPending_) {
      emit(settings.burstCount, world);
      burstPending_ = false;
    }
    // Carries the fraction between steps: at 10 per second and dt 0.25, the first step adds 2.5,
    // emits 2 and keeps 0.5, and the next emits 3.
    emitDebt_ += std::max(settings.emissionRate, 0.0f) * dt;
    int n = int(emitDebt_);
    emitDebt_ -= float(n);
    emit(n, world);
    cycleTime_ += dt;
    if (cycleTime_ >= std::max(settings.duration, 1e-3f)) {
      if (settings.looping) {
        // Keeps the overshoot so cycles do not drift: 1.1 with a duration of 1 continues at 0.1.
        // The new burst fires on the next step.
        cycleTime_ = std::fmod(cycleTime_, std::max(settings.duration, 1e-3f));
        burstPending_ = true;
      } else {
        playing_ = false;
        finished_ = true;
      }
    }
  }
  // Gravity acts in world -y; for local particles turn it into the emitter's frame.
  glm::vec3 g(0, -kGravity * settings.gravityModifier, 0);
  if (!settings.worldSpace) {
    glm::mat3 m(world);
    float det = glm::determinant(m);
    if (std::fabs(det) > 1e-9f) g = glm::inverse(m) * g;
  }
  // Floored at zero so a long step stops a particle instead of reversing it.
  float damp = std::max(0.0f, 1 - settings.drag * dt);
  // Compacts in place: w never passes i, so survivors slide down over dead particles in their
  // original order.
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * damp;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    particles_[w++] = p;
  }
  particles_.resize(w);
  if (finished_ && particles_.empty()) finished_ = false;
}

void ParticleEmitter::collect(std::vector<ParticleItem>& out, const glm::mat4& world, uint32_t layer) const {
  float scale = 1;
  if (!settings.worldSpace)
    scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                      glm::length(glm::vec3(world[2]))});
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    ParticleItem it;
    it.position = settings.worldSpace ? p.position : glm::vec3(world * glm::vec4(p.position, 1));
    // Size blends toward endSize: 0.2 with endSize 0.5 is 0.15 at half life.
    it.size = p.size * (1 + (settings.endSize - 1) * t) * scale;
    it.color = glm::mix(settings.startColor, settings.endColor, t);
    it.rotation = p.rotation;
    it.velocity = settings.worldSpace ? p.velocity : glm::mat3(world) * p.velocity;
    it.shape = settings.sprite;
    it.additive = settings.additive;
    it.layer = layer;
    out.push_back(it);
  }
}

}  // namespace rf
