#pragma once
// Hooks for engine modules that need raw SDL events (window, haptics, ads front):
// the InputSystem pumps SDL's queue once per frame and calls each hook with every event,
// after its own handling. Engine .cpp files only (SDL types).

#include <functional>

#include <SDL.h>

namespace rf::detail {

using SdlEventHook = std::function<void(const SDL_Event&)>;

// Returns an id for removeSdlEventHook. Hooks run in the order they were added.
int addSdlEventHook(SdlEventHook hook);
void removeSdlEventHook(int id);

// Used by the InputSystem.
void dispatchSdlEventHooks(const SDL_Event& event);

}  // namespace rf::detail
