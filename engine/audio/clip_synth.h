#pragma once
// The game's sounds, synthesized in code (there are no sound files).
//
// Each clip is mono float PCM at kSampleRate in [-1, 1], deterministic (fixed seeds).
// One-shots start and end at silence; loopable clips join end to start without a click.

#include <span>
#include <string_view>
#include <vector>

namespace rf::audio {

inline constexpr int kSampleRate = 44100;

struct ClipRecipe {
  std::string_view name;
  bool loopable;
};

// Built-in clip names: break, sawWhirr, explosion, zap, click, whoosh, toasterDing,
// fanHum, bearTrapSnap, cannonBoom, laserHum, splat, jelly, glassShatter, fireCrackle,
// magnetHum, electricBuzz, thud, pop, win.
std::span<const ClipRecipe> builtinClips();

// Samples of a built-in clip; empty for an unknown name.
std::vector<float> synthesizeClip(std::string_view name);

}  // namespace rf::audio
