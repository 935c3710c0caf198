#include "bench/level_play.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include <unistd.h>

#include "engine/app/engine_setup.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/io/file_error.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/game_manager.h"
#include "game/register_types.h"
#include "ragdoll/ragdoll_ref.h"

namespace bench {
namespace {

constexpr int kWidth = 540, kHeight = 960;

std::string sceneName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "level%03d", level);
  return name;
}

rf::vec2 pixels(rf::vec2 p) { return {p.x * kWidth, p.y * kHeight}; }

}  // namespace

void registerAll() {
  static bool done = false;
  if (done) return;
  rf::registerEngineTypes();
  game::registerTypes();
  done = true;
}

LevelPlay::LevelPlay() {
  registerAll();
  static int serial = 0;
  std::error_code ec;
  data_ = std::filesystem::temp_directory_path() /
          ("ragfling-bench-level-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(data_, ec);
  renderer_ = rf::makeNullRenderer({kWidth, kHeight});
  rf::Renderer::setCurrent(renderer_.get());
  rf::Screen::setSize(kWidth, kHeight);
  rf::Prefs::open(data_);
  engine_ = std::make_unique<rf::Engine>();
  engine_->setHeadless(true);
  rf::installSystems(*engine_);
  engine_->system<rf::InputSystem>().setLive(false);
  probe_ = &engine_->system<rf::FigureProbe>();
}

LevelPlay::~LevelPlay() {
  engine_.reset();
  GameManager::CameraShake.reset();
  GameManager::changeFOVCam.reset();
  rf::Prefs::close();
  rf::Renderer::setCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(data_, ec);
}

bool LevelPlay::open(int level) {
  std::vector<rf::FileError> errors;
  if (!rf::useSceneFiles(engine_->scenes(), errors)) {
    std::fprintf(stderr, "scene files: %s\n", rf::formatErrors(errors).c_str());
    return false;
  }
  rf::Prefs::setInt("CurrentLevel", level - 1);
  rf::Prefs::setInt("currentLevelText", level);
  if (!engine_->scenes().loadNow("Gameplay")) {
    std::fprintf(stderr, "Gameplay: %s\n", engine_->scenes().lastError().c_str());
    return false;
  }
  const std::string name = sceneName(level);
  for (int i = 0; i < 10 && engine_->scenes().activeScene()->name() != name; ++i) engine_->frame();
  if (engine_->scenes().activeScene()->name() != name) {
    std::fprintf(stderr, "%s did not load\n", name.c_str());
    return false;
  }
  probe_->watchAll();
  probe_->reset();
  return figureCount() > 0;
}

rf::Puppet* LevelPlay::figure(int i) const {
  auto all = rf::findObjectsOfType<rf::Puppet>();
  return i < int(all.size()) ? all[size_t(i)] : nullptr;
}

int LevelPlay::figureCount() const { return int(rf::findObjectsOfType<rf::Puppet>().size()); }

bool LevelPlay::anyBroken() const {
  for (auto* r : rf::findObjectsOfType<RagdollRef>())
    if (r->isbreakerOnly) return true;
  return false;
}

void LevelPlay::frames(float seconds) {
  for (int f = 0, n = int(std::lround(seconds / kFrame)); f < n; ++f) engine_->frame();
}

void LevelPlay::press(rf::vec2 p) {
  finger_ = p;
  down_ = true;
  engine_->system<rf::InputSystem>().queuePointerDown(pixels(p));
  engine_->frame();
}

void LevelPlay::release() {
  down_ = false;
  engine_->system<rf::InputSystem>().queuePointerUp(pixels(finger_));
  engine_->frame();
}

void LevelPlay::stroke(rf::vec2 p, float speed) {
  speed = std::clamp(speed, 0.01f, kFingerSpeed);
  const float aspect = float(kWidth) / kHeight;
  auto heights = [&](rf::vec2 d) { return glm::length(rf::vec2(d.x * aspect, d.y)); };
  const float step = speed * kFrame;  // screen heights per frame
  for (;;) {
    const rf::vec2 d = p - finger_;
    const float h = heights(d);
    finger_ = h <= step ? p : finger_ + d * (step / h);
    engine_->system<rf::InputSystem>().queuePointerMove(pixels(finger_));
    engine_->frame();
    if (h <= step) return;
  }
}

rf::vec2 LevelPlay::toScreen(rf::vec3 world) const {
  rf::Camera* cam = rf::Camera::main();
  if (!cam) return rf::vec2(0.5f);
  const rf::vec3 s = cam->worldToScreenPoint(world);
  return {s.x / kWidth, s.y / kHeight};
}

}  // namespace bench
