#include "engine/platform/haptics.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace rf {
namespace {

Haptics* g_installed = nullptr;

constexpr Uint16 kStrength = 0xFFFF;
constexpr Uint32 kDurationMs = 250;

}  // namespace

struct DesktopHaptics::Impl {
  bool tried = false;
  bool ownsSubsystem = false;
  SDL_GameController* controller = nullptr;

  ~Impl() {
    // After SDL_Quit the controller is already closed.
    if (!ownsSubsystem || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (controller) SDL_GameControllerClose(controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Looks for a device once; plugging one in later needs a restart, which is fine for
  // a desktop stand-in of the phone's motor.
  SDL_GameController* device() {
    if (tried) return controller;
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      log::debug("haptics: no controller subsystem ({})", SDL_GetError());
      return nullptr;
    }
    ownsSubsystem = true;
    for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* c = SDL_GameControllerOpen(i);
      if (!c) continue;
      if (SDL_GameControllerHasRumble(c)) {
        controller = c;
        log::info("haptics: rumbling {}",
                  SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "controller");
      } else {
        SDL_GameControllerClose(c);
      }
    }
    return controller;
  }
};

DesktopHaptics::DesktopHaptics() : impl_(std::make_unique<Impl>()) {}
DesktopHaptics::~DesktopHaptics() = default;

void DesktopHaptics::prepare() { impl_->device(); }

void DesktopHaptics::vibrate() {
  if (SDL_GameController* c = impl_->device();
      c && SDL_GameControllerRumble(c, kStrength, kStrength, kDurationMs) == 0) {
    ++rumbled_;
    return;
  }
  log::debug("haptics: vibrate (no rumble device)");
}

Haptics& Haptics::current() {
  if (g_installed) return *g_installed;
  // Never destroyed: it may be used until exit, after SDL has shut down.
  static DesktopHaptics* desktop = new DesktopHaptics;
  return *desktop;
}

void Haptics::setCurrent(Haptics* h) { g_installed = h; }

}  // namespace rf
