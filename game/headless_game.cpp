/*
 * Brings up a complete engine without a window, feeds it one finger and tears it down again. The
 * constructor registers the types, makes the data folder and null renderer, opens the prefs and
 * only then builds the engine. Each finger call queues one pointer event and runs the frame that
 * consumes it. The renderer, screen size, data folder and prefs are process-wide state, which the
 * destructor releases after the engine.
 */
#include "game/headless_game.h"

#include <system_error>

#include <unistd.h>

#include "engine/app/engine_setup.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/render/renderer.h"
#include "game/game_manager.h"
#include "game/register_types.h"

namespace game {
namespace {

// Normalised to pixel coordinates: (0.5, 0.25) becomes (270, 240).
rf::vec2 pixels(rf::vec2 p) { return {p.x * HeadlessGame::kWidth, p.y * HeadlessGame::kHeight}; }

}  // namespace

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  rf::registerEngineTypes();
  registerTypes();
  done = true;
}

HeadlessGame::HeadlessGame(const std::string& name) {
  registerAllTypes();
  static int serial = 0;
  std::error_code ec;
  // Process id and serial keep folders apart between processes and between instances that share a
  // name.
  data_ = std::filesystem::temp_directory_path() /
          ("ragfling-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(data_, ec);
  renderer_ = rf::makeNullRenderer({kWidth, kHeight});
  rf::Renderer::setCurrent(renderer_.get());
  rf::Screen::setSize(kWidth, kHeight);
  // Everything the stores write (prefs, the analytics queue) goes to the private folder,
  // never to the player's.
  rf::setDataDir(data_);
  rf::Prefs::open(data_);
  engine_ = std::make_unique<rf::Engine>();
  engine_->setHeadless(true);
  rf::installSystems(*engine_);
  engine_->system<rf::InputSystem>().setLive(false);
}

HeadlessGame::~HeadlessGame() {
  // The engine goes first, while prefs and renderer still exist for whatever its teardown touches.
  engine_.reset();
  GameManager::CameraShake.reset();
  GameManager::changeFOVCam.reset();
  GameManager::instance.reset();
  rf::Prefs::close();
  rf::setDataDir({});
  rf::Renderer::setCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(data_, ec);
}

void HeadlessGame::press(rf::vec2 p) {
  finger_ = p;
  engine_->system<rf::InputSystem>().queuePointerDown(pixels(p));
  engine_->frame();
}

void HeadlessGame::moveTo(rf::vec2 p) {
  finger_ = p;
  engine_->system<rf::InputSystem>().queuePointerMove(pixels(p));
  engine_->frame();
}

void HeadlessGame::release() {
  // Lifts at the last point pressed or moved to.
  engine_->system<rf::InputSystem>().queuePointerUp(pixels(finger_));
  engine_->frame();
}

}  // namespace game
