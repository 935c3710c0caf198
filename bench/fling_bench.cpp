// ragfling-bench fling [--runs N] [--seed S]: the figure under the game's worst
// handling. Each seeded run stands a figure in a walled room (floor, ceiling and four
// walls), grabs a random limb and pulls it with the drag spring (30 per unit, as the
// drag controller does: F = (u L 30 - v) dt 1000) toward a finger that sweeps to a
// random point, for 0.5 s with the figure limp (pin weight 0.01); releases it (pin
// weight 0.55); and a moment later strikes a random limb with a hazard push of
// 10 000 x its mass for one step (200 units/s). The run then goes on for 2.5 s.
//
// A run fails when, after any step:
//   nan       a body's position or velocity is not finite;
//   escaped   a limb's centre of mass is below the floor or outside a wall or the
//             ceiling by more than 0.1 (deeper than a limb is thick: it went through);
//   exploded  two jointed bodies' centres of mass are more than twice as far apart as
//             at rest (a limb torn off the figure).
// Prints the failing runs, the extremes over all runs (with the largest stretch
// between joint pivots too), and last `nan=K escaped=K exploded=K`, the failing runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "engine/anim/anim_system.h"
#include "engine/anim/anim_types.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_system.h"
#include "engine/puppet/puppet_types.h"

namespace {

using rf::vec3;

constexpr float kHalfX = 8, kHalfZ = 3, kCeiling = 20, kWall = 2;
constexpr float kSink = 0.1f;
constexpr float kSpring = 30, kDamping = 1;  // the drag controller's values
constexpr float kPush = 10000;               // x mass, for one step

// Pulls one body toward a moving finger, once per physics step.
struct Finger : rf::Behaviour {
  rf::Ref<rf::Rigidbody> body;
  vec3 from{0}, to{0};
  float elapsed = 0, sweep = 0.3f;
  bool active = false;
  void fixedUpdate() override {
    rf::Rigidbody* rb = body.get();
    if (!active || !rb) return;
    const float dt = rf::Time::fixedDeltaTime();
    elapsed += dt;
    const vec3 finger = rf::math::lerp(from, to, elapsed / sweep);
    const vec3 d = finger - rb->position();
    const float len = glm::length(d);
    const vec3 u = len > rf::kNormalizeEpsilon ? d / len : vec3(0);
    rb->addForce((u * len * kSpring - rb->velocity() * kDamping) * dt * 1000.0f, rf::ForceMode::Force);
  }
};

void box(const char* name, vec3 centre, vec3 size) {
  auto* g = rf::GameObject::create(name);
  g->setTag("ground");
  g->transform().setPosition(centre);
  g->addComponent<rf::BoxCollider>()->setSize(size);
}

struct RunResult {
  bool nan = false, escaped = false, exploded = false;
  float maxSpeed = 0, maxStretch = 0, maxPivotStretch = 0, lowest = 1e9f;
};

RunResult runOnce(uint32_t seed) {
  rf::Engine engine;
  engine.system<rf::PhysicsSystem>();
  engine.system<rf::AnimSystem>();
  engine.system<rf::PuppetSystem>();
  const float w = 2 * kHalfX + 2 * kWall, d = 2 * kHalfZ + 2 * kWall;
  box("floor", {0, -kWall / 2, 0}, {w, kWall, d});
  box("ceiling", {0, kCeiling + kWall / 2, 0}, {w, kWall, d});
  box("left", {-kHalfX - kWall / 2, kCeiling / 2, 0}, {kWall, kCeiling, d});
  box("right", {kHalfX + kWall / 2, kCeiling / 2, 0}, {kWall, kCeiling, d});
  box("back", {0, kCeiling / 2, kHalfZ + kWall / 2}, {2 * kHalfX, kCeiling, kWall});
  box("front", {0, kCeiling / 2, -kHalfZ - kWall / 2}, {2 * kHalfX, kCeiling, kWall});

  std::mt19937 rng(seed);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto anyMuscle = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  rf::HumanoidOptions o;
  o.name = "Dummy";
  o.look = false;
  o.position = {uniform(-3, 3), 0, 0};
  o.rotation = rf::math::euler(0, uniform(0, 360), 0);
  rf::Puppet& puppet = *rf::buildHumanoid(o).puppet;
  auto* finger = rf::GameObject::create("finger")->addComponent<Finger>();
  const int n = puppet.muscleCount();
  auto body = [&](int i) { return puppet.muscle(i).body.get(); };

  RunResult r;
  std::vector<float> restCom(size_t(n), 0), restPivot(size_t(n), 0);
  auto check = [&] {
    for (int i = 0; i < n; ++i) {
      const vec3 c = body(i)->worldCenterOfMass(), v = body(i)->velocity();
      if (!std::isfinite(c.x + c.y + c.z + v.x + v.y + v.z)) {
        r.nan = true;
        continue;
      }
      r.maxSpeed = std::max(r.maxSpeed, glm::length(v));
      r.lowest = std::min(r.lowest, c.y);
      if (c.y < -kSink || c.y > kCeiling + kSink || std::abs(c.x) > kHalfX + kSink ||
          std::abs(c.z) > kHalfZ + kSink)
        r.escaped = true;
      const int p = puppet.muscle(i).parent;
      if (p < 0 || restCom[size_t(i)] == 0) continue;
      const float s = glm::distance(c, body(p)->worldCenterOfMass()) / restCom[size_t(i)];
      r.maxStretch = std::max(r.maxStretch, s);
      r.maxPivotStretch = std::max(
          r.maxPivotStretch, glm::distance(body(i)->position(), body(p)->position()) / restPivot[size_t(i)]);
      if (s > 2) r.exploded = true;
    }
  };
  auto run = [&](float seconds) {
    for (int f = 0, frames = static_cast<int>(std::lround(seconds * 60)); f < frames; ++f) {
      engine.frame();
      check();
    }
  };

  run(0.5f);  // stand, pinned
  for (int i = 0; i < n; ++i)
    if (int p = puppet.muscle(i).parent; p >= 0) {
      restCom[size_t(i)] = glm::distance(body(i)->worldCenterOfMass(), body(p)->worldCenterOfMass());
      restPivot[size_t(i)] = glm::distance(body(i)->position(), body(p)->position());
    }

  finger->body = body(anyMuscle(n));
  finger->from = finger->body->position();
  finger->to = {uniform(-kHalfX + 1, kHalfX - 1), uniform(0.5f, 8), uniform(-kHalfZ + 0.5f, kHalfZ - 0.5f)};
  finger->active = true;
  puppet.pinWeight = 0.01f;  // the grabbed figure goes limp
  puppet.mappingWeight = 1;
  run(0.5f);
  finger->active = false;
  puppet.pinWeight = 0.55f;  // released
  run(uniform(0.05f, 0.4f));
  rf::Rigidbody* hit = body(anyMuscle(n));
  const vec3 dir = glm::normalize(vec3(uniform(-1, 1), uniform(-0.6f, 1), uniform(-0.5f, 0.5f)));
  hit->addForce(dir * kPush * hit->mass(), rf::ForceMode::Force);
  run(2.5f);
  return r;
}

}  // namespace

int runFlingBench(int argc, char** argv) {
  int runs = 100;
  uint32_t seed = 1;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  rf::log::setLevel("error");
  rf::registerPhysicsTypes();
  rf::registerAnimTypes();
  rf::registerPuppetTypes();
  rf::registerType<Finger>("benchFinger");

  int nan = 0, escaped = 0, exploded = 0;
  RunResult worst;
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < runs; ++k) {
    const uint32_t s = seed + static_cast<uint32_t>(k);
    const RunResult r = runOnce(s);
    nan += r.nan;
    escaped += r.escaped;
    exploded += r.exploded;
    worst.maxSpeed = std::max(worst.maxSpeed, r.maxSpeed);
    worst.maxStretch = std::max(worst.maxStretch, r.maxStretch);
    worst.maxPivotStretch = std::max(worst.maxPivotStretch, r.maxPivotStretch);
    worst.lowest = std::min(worst.lowest, r.lowest);
    if (r.nan || r.escaped || r.exploded)
      std::printf("run %d (seed %u): nan=%d escaped=%d exploded=%d stretch=%.2f lowest=%.3f\n", k, s, r.nan,
                  r.escaped, r.exploded, r.maxStretch, r.lowest);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "runs=%d in %.2f s; fastest limb %.1f units/s; joint stretch %.2f x rest (%.2f between pivots); "
      "lowest limb centre %.3f\n",
      runs, secs, worst.maxSpeed, worst.maxStretch, worst.maxPivotStretch, worst.lowest);
  std::printf("nan=%d escaped=%d exploded=%d\n", nan, escaped, exploded);
  return nan + escaped + exploded == 0 ? 0 : 1;
}
