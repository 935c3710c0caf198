#pragma once
// SDL event → InputState translation. Engine .cpp files only (SDL types).

#include <optional>

#include <SDL.h>

#include "engine/input/input_state.h"
#include "engine/input/key.h"

namespace rf::detail {

std::optional<Key> keyFromSdl(SDL_Keycode code);

struct SdlInputOptions {
  bool pointer = true;  // false while a scripted track owns the pointer
  bool keyboard = true;
};

// Applies one event. Mouse events SDL synthesises from touches (and touches it
// synthesises from the mouse) are skipped, so a finger counts once. Mouse positions are
// converted to drawable pixels, origin bottom-left; finger positions are scaled by the
// state's screen size. Returns true when the event was an input event.
bool applySdlEvent(const SDL_Event& event, InputState& state, const SdlInputOptions& options = {});

}  // namespace rf::detail
