// ragfling-bench softbody: a soft block and the figure, 600 fixed steps, beside the same
// scene without the block. Both are built as the game builds a level: every system
// installed, the figure prefab in a level's room (a 1-unit-thick floor, side walls 6
// apart, a ceiling at 8 and the front and back limits 1.2 apart), stepped by the frame loop one
// fixed step per frame. The figure drops onto the block and at step 300 the block gets a
// hazard's push of 10 000 x its mass for one step (a 200 units/s jolt, down and sideways).
// Each step it checks every particle and every body: a non-finite position or velocity
// counts toward nan, a position out of the room (past a wall's face by more than 0.1)
// toward escaped. Prints the mean fixed-phase cost per step of both scenes and, last,
// `soft_ms=A rigid_ms=B nan=N escaped=E`; exits 1 unless both counts are 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/benches.h"
#include "engine/app/engine_setup.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/profile.h"
#include "engine/core/world.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/softbody/soft_body.h"
#include "game/register_types.h"

namespace {

using glm::vec3;

const int kSteps = 600;
const int kPushStep = 300;
const float kFloorTop = 0.0f;

struct Counts {
  int nan = 0, escaped = 0;
};

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
const float kHalfWidth = 3.0f, kHalfDepth = 0.6f, kCeiling = 8.0f;  // level033's room
bool out(vec3 p) {
  return p.y < kFloorTop - 0.1f || p.y > kCeiling + 0.1f || std::abs(p.x) > kHalfWidth + 0.1f ||
         std::abs(p.z) > kHalfDepth + 0.1f;
}

void wall(const char* name, vec3 position, vec3 size) {
  rf::GameObject* w = rf::GameObject::create(name);
  w->addComponent<rf::BoxCollider>()->setSize(size);
  w->transform().setPosition(position);
}

struct Scene {
  std::unique_ptr<rf::Engine> engine;
  rf::profile::Entry& fixed = rf::profile::entry("fixed");
  rf::SoftBody* block = nullptr;
  std::vector<rf::Rigidbody*> bodies;

  explicit Scene(bool soft) {
    engine = std::make_unique<rf::Engine>(std::make_unique<rf::VirtualClock>(0.02));
    rf::installSystems(*engine);
    rf::GameObject* g = rf::GameObject::create("Ground");
    g->setTag("ground");
    g->addComponent<rf::BoxCollider>()->setSize(vec3(40, 1, 40));
    g->transform().setPosition(vec3(0, kFloorTop - 0.5f, 0));
    wall("Left Wall", vec3(-kHalfWidth - 0.5f, 5, 0), vec3(1, 30, 8));
    wall("Right Wall", vec3(kHalfWidth + 0.5f, 5, 0), vec3(1, 30, 8));
    wall("Top Wall", vec3(0, kCeiling + 0.5f, 0), vec3(20, 1, 8));
    wall("Front Limit", vec3(0, 5, -kHalfDepth - 0.5f), vec3(20, 30, 1));
    wall("Back Limit", vec3(0, 5, kHalfDepth + 0.5f), vec3(20, 30, 1));
    if (soft) {
      rf::GameObject* j = rf::GameObject::create("Jelly");
      j->transform().setPosition(vec3(0, 0.5f, 0));
      block = j->addComponent<rf::SoftBody>();
      block->size = vec3(1.6f, 1.0f, 1.0f);
      block->mass = 4;
    }
    std::vector<rf::FileError> errors;
    rf::GameObject* o = rf::instantiatePrefab("figure", nullptr, errors);
    if (!o) {
      std::fprintf(stderr, "figure prefab: %s\n", rf::formatErrors(errors).c_str());
      std::exit(2);
    }
    o->transform().setPosition(vec3(0, 1.3f, 0));
    engine->frame();
    bodies = rf::findObjectsOfType<rf::Rigidbody>();
  }

  double step(int i, Counts& c) {
    if (block && i == kPushStep) block->addVelocity(glm::normalize(vec3(0.6f, -1, 0.3f)) * 10000.0f * 0.02f);
    const double before = fixed.seconds;
    engine->frame();
    const double spent = fixed.seconds - before;
    bool nan = false, escaped = false;
    for (rf::Rigidbody* b : bodies) {
      const vec3 p = b->transform().position();
      nan |= !finite(p) || !finite(b->velocity());
      escaped |= out(p);
    }
    if (block)
      for (int k = 0; k < block->particleCount(); ++k) {
        const vec3 p = block->particlePosition(k);
        nan |= !finite(p) || !finite(block->particleVelocity(k));
        escaped |= out(p);
      }
    c.nan += nan;
    c.escaped += escaped;
    return spent;
  }
};

double run(bool soft, Counts& c) {
  Scene s(soft);
  double total = 0;
  for (int i = 0; i < kSteps; ++i) total += s.step(i, c);
  float figureLow = 1e9f;
  for (rf::Rigidbody* b : s.bodies) figureLow = std::min(figureLow, b->transform().position().y);
  if (soft) {
    float low = 1e9f, high = -1e9f;
    for (int k = 0; k < s.block->particleCount(); ++k) {
      low = std::min(low, s.block->particlePosition(k).y);
      high = std::max(high, s.block->particlePosition(k).y);
    }
    std::printf("block: %d particles, at the end from y=%.3f to %.3f; figure's lowest body y=%.3f\n",
                s.block->particleCount(), low, high, figureLow);
  }
  return total / kSteps * 1000.0;
}

}  // namespace

int runSoftBodyBench(int, char**) {
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do
  game::registerTypes();
  Counts rigidCounts, softCounts;
  const double rigid = run(false, rigidCounts);
  const double soft = run(true, softCounts);
  std::printf("rigid-only scene: %.3f ms per fixed step (%d steps)\n", rigid, kSteps);
  std::printf("with soft block:  %.3f ms per fixed step (x%.2f)\n", soft, soft / rigid);
  const int nan = rigidCounts.nan + softCounts.nan, escaped = rigidCounts.escaped + softCounts.escaped;
  std::printf("soft_ms=%.3f rigid_ms=%.3f nan=%d escaped=%d\n", soft, rigid, nan, escaped);
  return nan == 0 && escaped == 0 ? 0 : 1;
}
