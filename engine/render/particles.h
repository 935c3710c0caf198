#pragma once
// CPU particle emitter: bursts and continuous emission, colour and size over life,
// gravity and drag, local or world simulation space. No engine objects: the
// ParticleSystem component drives one of these with its transform and the frame time.
// Storage is reserved up to maxParticles on play(), so stepping never allocates.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_frame.h"

namespace rf {

enum class EmitShape : int {
  Sphere = 0,      // random directions from a ball of shapeRadius
  Hemisphere = 1,  // upper half along local +y
  Cone = 2,        // around local +z within coneAngle, from a disc of shapeRadius
  Box = 3,         // from a box of shapeSize, directions along local +y
};

struct ParticleSettings {
  float duration = 1;  // seconds per cycle
  bool looping = true;
  glm::vec2 startLifetime{0.8f, 1.2f};  // seconds, random in [x, y]
  glm::vec2 startSpeed{2, 4};           // units per second
  glm::vec2 startSize{0.1f, 0.2f};      // units
  glm::vec2 startRotation{0, 360};      // degrees
  glm::vec2 rotationSpeed{0, 0};        // degrees per second
  glm::vec4 startColor{1, 1, 1, 1};     // display colours, straight alpha
  glm::vec4 endColor{1, 1, 1, 0};       // colour at the end of life (linear blend)
  float endSize = 0.5f;                 // size multiplier at the end of life
  float gravityModifier = 0;            // x 9.81 downward (world -y)
  float drag = 0;                       // fraction of speed lost per second
  float emissionRate = 10;              // particles per second while emitting
  int burstCount = 0;                   // emitted at the start of every cycle
  EmitShape shape = EmitShape::Sphere;
  float shapeRadius = 0.1f;
  float coneAngle = 25;             // degrees, Cone only
  glm::vec3 shapeSize{1, 0.1f, 1};  // Box only
  bool worldSpace = true;           // false: particles move with the emitter
  int maxParticles = 500;
  ParticleShape sprite = ParticleShape::SoftDisc;
  float additive = 0;  // 0 covers (smoke, debris), 1 glows (sparks)
  uint32_t seed = 0;   // 0 = a fresh seed per emitter
};

class ParticleEmitter {
 public:
  ParticleEmitter();

  ParticleSettings settings;

  // Starts (or restarts) a cycle: the burst fires on the next step.
  void play();
  // Stops emitting; live particles finish their lives unless clear.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  // Emits n particles at once (outside the emission schedule).
  void emit(int n, const glm::mat4& world);

  // True from play() until stop(), or until a non-looping cycle has ended and its last
  // particle died.
  bool isPlaying() const { return playing_ || (finished_ && !particles_.empty()); }
  bool isEmitting() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  size_t particleCount() const { return particles_.size(); }

  // Advances emission and motion by dt seconds. `world` is the emitter's current
  // local-to-world transform (spawn point and, in local space, the particles' frame).
  void step(float dt, const glm::mat4& world);
  // Appends one item per live particle.
  void collect(std::vector<ParticleItem>& out, const glm::mat4& world, uint32_t layer) const;

  struct Particle {
    glm::vec3 position;  // world or emitter-local, per settings.worldSpace
    glm::vec3 velocity;
    float age, lifetime;
    float size, rotation, spin;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  float random01();
  float range(glm::vec2 r) { return r.x + (r.y - r.x) * random01(); }
  void spawn(const glm::mat4& world);

  std::vector<Particle> particles_;
  uint32_t rng_;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false;
  bool finished_ = false;
  bool burstPending_ = false;
};

}  // namespace rf
