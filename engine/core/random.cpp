/*
 * Draws every number from one shared generator, so an added or removed draw shifts all later
 * results until the next restart.
 */
#include "engine/core/random.h"

#include <cmath>
#include <random>

namespace rf {
namespace {
constexpr uint64_t kDefaultSeed = 0x5eed;
uint64_t g_seed = kDefaultSeed;
std::mt19937_64& rng() {
  static std::mt19937_64 r(kDefaultSeed);
  return r;
}
}  // namespace

void Random::seed(uint64_t s) {
  g_seed = s;
  rng().seed(s);
}
void Random::restart() { rng().seed(g_seed); }

float Random::value() {
  // The shift leaves 53 bits, which a double holds exactly; dividing by the largest such value
  // makes 1 reachable.
  return static_cast<float>(static_cast<double>(rng()() >> 11) * (1.0 / 9007199254740991.0));
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1.
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(rng());
}

vec3 Random::insideUnitSphere() {
  // rejection sampling keeps the distribution uniform in volume
  for (;;) {
    vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

vec3 Random::onUnitSphere() {
  for (;;) {
    vec3 p = insideUnitSphere();
    float l = glm::length(p);
    // Redraws points too near the centre to give a reliable direction.
    if (l > 1e-4f) return p / l;
  }
}

vec2 Random::insideUnitCircle() {
  for (;;) {
    vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace rf
