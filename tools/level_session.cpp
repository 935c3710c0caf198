#include "tools/level_session.h"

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
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/game_manager.h"
#include "game/register_types.h"

namespace tools {
namespace {

rf::vec2 pixels(rf::vec2 p) { return {p.x * LevelSession::kWidth, p.y * LevelSession::kHeight}; }

}  // namespace

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  rf::registerEngineTypes();
  game::registerTypes();
  done = true;
}

LevelSession::LevelSession() {
  registerAllTypes();
  static int serial = 0;
  std::error_code ec;
  data_ = std::filesystem::temp_directory_path() /
          ("ragfling-playtest-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(data_, ec);
  renderer_ = rf::makeNullRenderer({kWidth, kHeight});
  rf::Renderer::setCurrent(renderer_.get());
  rf::Screen::setSize(kWidth, kHeight);
  rf::Prefs::open(data_);
  engine_ = std::make_unique<rf::Engine>();
  engine_->setHeadless(true);
  rf::installSystems(*engine_);
  engine_->system<rf::InputSystem>().setLive(false);
}

LevelSession::~LevelSession() {
  engine_.reset();
  GameManager::CameraShake.reset();
  GameManager::changeFOVCam.reset();
  GameManager::instance.reset();
  rf::Prefs::close();
  rf::Renderer::setCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(data_, ec);
}

bool LevelSession::bootGameplay(std::string& error) {
  std::vector<rf::FileError> errors;
  if (!rf::useSceneFiles(engine_->scenes(), errors)) {
    error = "scene files: " + rf::formatErrors(errors);
    return false;
  }
  if (!engine_->scenes().loadNow("Gameplay")) {
    error = "Gameplay: " + engine_->scenes().lastError();
    return false;
  }
  if (!GameManager::instance) {
    error = "Gameplay: no game manager";
    return false;
  }
  return true;
}

bool LevelSession::playOrder(std::vector<int>& order, std::string& error) {
  if (!bootGameplay(error)) return false;
  order = GameManager::instance->levelss;
  if (order.empty()) error = "Gameplay: the level order table 'levelss' is empty";
  return !order.empty();
}

bool LevelSession::open(int index, std::string& error) {
  rf::Prefs::setInt("CurrentLevel", index);
  rf::Prefs::setInt("currentLevelText", index + 1);
  if (!bootGameplay(error)) return false;
  const std::string name = GameManager::instance->levelSceneName(index);
  for (int i = 0; i < 10 && engine_->scenes().activeScene()->name() != name; ++i) engine_->frame();
  if (engine_->scenes().activeScene()->name() != name) {
    error = name + " did not load";
    return false;
  }
  if (rf::findObjectsOfType<rf::Puppet>().empty()) {
    error = name + " has no figure";
    return false;
  }
  return true;
}

bool LevelSession::won() const { return GameManager::instance && GameManager::instance->isWin; }

std::vector<rf::vec2> LevelSession::limbPoints() const {
  std::vector<rf::vec2> out;
  rf::Camera* cam = rf::Camera::main();
  if (!cam) return out;
  for (rf::Puppet* p : rf::findObjectsOfType<rf::Puppet>())
    for (int i = 0; i < p->muscleCount(); ++i) {
      const rf::vec3 s = cam->worldToScreenPoint(p->muscle(i).body->position());
      out.push_back({s.x / kWidth, s.y / kHeight});
    }
  return out;
}

void LevelSession::press(rf::vec2 p) {
  finger_ = p;
  engine_->system<rf::InputSystem>().queuePointerDown(pixels(p));
  engine_->frame();
}

void LevelSession::release() {
  engine_->system<rf::InputSystem>().queuePointerUp(pixels(finger_));
  engine_->frame();
}

void LevelSession::moveTo(rf::vec2 p) {
  finger_ = p;
  engine_->system<rf::InputSystem>().queuePointerMove(pixels(p));
  engine_->frame();
}

}  // namespace tools
