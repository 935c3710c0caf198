/*
 * Reduces the simulation to hashes and chains them over a run. Loading a level scene opens a
 * level, each frame may log a hash of it, and the unload or finish() closes it through endLevel(),
 * which feeds the run hash. A non-empty level_ is what marks a level as open.
 */
#include "engine/app/state_probe.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"

namespace rf {
namespace {

void hashObject(StateHasher& h, const GameObject& g) {
  // Only a body with a live handle counts, and the last such one wins. Objects without one add
  // nothing here, joints included.
  const Rigidbody* rb = nullptr;
  for (auto& c : g.components())
    if (auto* r = dynamic_cast<const Rigidbody*>(c.get()); r && r->handle()) rb = r;
  if (!rb) return;
  h.add(std::string_view(g.name()));
  h.add(g.activeInHierarchy());
  h.add(rb->position());
  h.add(rb->rotation());
  h.add(rb->velocity());
  h.add(rb->angularVelocity());
  h.add(rb->isKinematic());
  h.add(rb->isSleeping());
  for (auto& c : g.components())
    if (auto* j = dynamic_cast<const ConfigurableJoint*>(c.get())) h.add(static_cast<bool>(j->handle()));
}

void hashScene(StateHasher& h, const Scene* s) {
  if (!s) return;
  h.add(std::string_view(s->name()));
  for (auto& g : s->objects())
    if (!g->destroyPending()) hashObject(h, *g);
  // Takes in the objects skipped above, so an extra object without a body still changes the hash.
  h.add(static_cast<int64_t>(s->objects().size()));
}

}  // namespace

uint64_t hashSimulatedState(Engine& engine, const GameStateHash& game) {
  StateHasher h;
  hashScene(h, engine.scenes().activeScene());
  hashScene(h, &engine.scenes().persistentScene());
  // Calling an empty std::function would throw.
  if (game) game(h);
  return h.value();
}

StateProbe::StateProbe(Hooks hooks) : hooks_(std::move(hooks)) {}

void StateProbe::sceneLoaded() {
  Scene* s = Engine::current().scenes().activeScene();
  frame_ = 0;
  level_.clear();
  // Leaving level_ empty turns the later frame and unload callbacks into no-ops.
  if (finished_ || !s) return;
  if (!hooks_.isLevelScene || hooks_.isLevelScene(s->name())) level_ = s->name();
}

void StateProbe::sceneUnloading() { endLevel(); }

void StateProbe::endLevel() {
  // Also makes a second call harmless, such as an unload after finish().
  if (level_.empty()) return;
  const uint64_t h = hashSimulatedState(Engine::current(), hooks_.hashGameState);
  run_.add(std::string_view(level_));
  run_.addU64(h);
  if (hooks_.print) hooks_.print(fmt::format("{} state {:016x}", level_, h));
  level_.clear();
}

void StateProbe::endFrame() {
  if (level_.empty() || finished_) return;
  ++frame_;
  // Hashing walks every object, so it is skipped unless the line will be logged.
  if (!spdlog::should_log(spdlog::level::trace)) return;
  log::trace("{} frame {} state {:016x}", level_, frame_,
             hashSimulatedState(Engine::current(), hooks_.hashGameState));
}

void StateProbe::finish() {
  if (finished_) return;
  // Must come before the run hash is read, so that a level still open is part of it.
  endLevel();
  finished_ = true;
  run_.addU64(hashSimulatedState(Engine::current(), hooks_.hashGameState));
  if (hooks_.print) hooks_.print(fmt::format("state {:016x}", run_.value()));
}

}  // namespace rf
