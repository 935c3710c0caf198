/*
 * Drives one level of the game without a player. A caller opens a level first, then mixes finger
 * input (press, stroke, release) with plain frames, and reads figures and probe in between. Input
 * goes through the headless game as fractions of the screen, and figures are looked up in the live
 * world on every call, so no pointers to them are kept here.
 */
#include "bench/level_play.h"
#include "game/play_order.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/io/file_error.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "game/game_manager.h"
#include "ragdoll/ragdoll_ref.h"

namespace bench {
namespace {

constexpr int kWidth = game::HeadlessGame::kWidth, kHeight = game::HeadlessGame::kHeight;

std::string sceneName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "level%03d", level);
  return name;
}

}  // namespace

LevelPlay::LevelPlay() : game_("bench-level") { probe_ = &game_.engine().system<rf::FigureProbe>(); }

bool LevelPlay::open(int level) {
  std::vector<rf::FileError> errors;
  if (!rf::useSceneFiles(game_.engine().scenes(), errors)) {
    std::fprintf(stderr, "scene files: %s\n", rf::formatErrors(errors).c_str());
    return false;
  }
  const int index = game::playIndexOfScene(level);
  if (index < 0) return false;
  // The stored index counts from zero and the text from one: index 6 goes with text 7. Both must
  // be set before Gameplay loads.
  rf::Prefs::setInt("CurrentLevel", index);
  rf::Prefs::setInt("currentLevelText", index + 1);
  if (!game_.engine().scenes().loadNow("Gameplay")) {
    std::fprintf(stderr, "Gameplay: %s\n", game_.engine().scenes().lastError().c_str());
    return false;
  }
  const std::string name = sceneName(level);
  // The level becomes the active scene some frames after Gameplay loads, so up to ten frames run
  // until its name matches.
  for (int i = 0; i < 10 && game_.engine().scenes().activeScene()->name() != name; ++i) game_.engine().frame();
  if (game_.engine().scenes().activeScene()->name() != name) {
    std::fprintf(stderr, "%s did not load\n", name.c_str());
    return false;
  }
  // Comes after the wait, once the level's own scene is active.
  probe_->watchAll();
  probe_->reset();
  return figureCount() > 0;
}

rf::Puppet* LevelPlay::figure(int i) const {
  auto all = rf::findObjectsOfType<rf::Puppet>();
  // An index past the end gives null; i must not be negative.
  return i < int(all.size()) ? all[size_t(i)] : nullptr;
}

int LevelPlay::figureCount() const { return int(rf::findObjectsOfType<rf::Puppet>().size()); }

bool LevelPlay::anyBroken() const {
  for (auto* r : rf::findObjectsOfType<RagdollRef>())
    if (r->isbreakerOnly) return true;
  return false;
}

void LevelPlay::frames(float seconds) {
  // Rounds to whole frames, so under half a frame runs none.
  for (int f = 0, n = int(std::lround(seconds / kFrame)); f < n; ++f) game_.engine().frame();
}

void LevelPlay::press(rf::vec2 p) {
  down_ = true;
  game_.press(p);
}

void LevelPlay::release() {
  down_ = false;
  game_.release();
}

void LevelPlay::stroke(rf::vec2 p, float speed) {
  // The lower bound keeps step above zero, so the loop can reach p.
  speed = std::clamp(speed, 0.01f, kFingerSpeed);
  const float aspect = float(kWidth) / kHeight;
  // Scales x by the aspect ratio, so a speed means the same distance in every direction.
  auto heights = [&](rf::vec2 d) { return glm::length(rf::vec2(d.x * aspect, d.y)); };
  const float step = speed * kFrame;  // screen heights per frame
  for (;;) {
    const rf::vec2 d = p - game_.finger();
    const float h = heights(d);
    // The last step lands exactly on p; this also covers h = 0, which would otherwise divide by
    // zero.
    game_.moveTo(h <= step ? p : game_.finger() + d * (step / h));
    if (h <= step) return;
  }
}

rf::vec2 LevelPlay::toScreen(rf::vec3 world) const {
  rf::Camera* cam = rf::Camera::main();
  // Without a main camera the screen centre stands in.
  if (!cam) return rf::vec2(0.5f);
  const rf::vec3 s = cam->worldToScreenPoint(world);
  return {s.x / kWidth, s.y / kHeight};
}

}  // namespace bench
