#pragma once
// The synthesizer of the built-in sounds (there are no sound files). It runs when the
// game is built (tools/bake/bake_clips.cpp), never in the game: see builtin_clips.h.
// Each clip is deterministic (fixed seeds).

#include <string_view>
#include <vector>

#include "engine/audio/builtin_clips.h"

namespace rf::audio {

// Samples of a built-in clip; empty for an unknown name.
std::vector<float> synthesizeClip(std::string_view name);

}  // namespace rf::audio
