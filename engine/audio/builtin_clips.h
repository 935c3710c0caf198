#pragma once
// The game's built-in sounds: their names and the samples they were made with.
//
// The clips are synthesized in code (engine/audio/clip_synth.h) when the game is built,
// not when it runs: the build bakes them into data linked into the binary, so start-up
// makes no sound at all and a clip costs nothing until it is played. Each clip is mono
// float PCM at kSampleRate in [-1, 1]; one-shots start and end at silence, loopable clips
// join end to start without a click.

#include <array>
#include <span>
#include <string_view>

namespace rf::audio {

inline constexpr int kSampleRate = 44100;

struct ClipRecipe {
  std::string_view name;
  bool loopable;
};

// The built-in clips, in the order they are baked.
inline constexpr std::array<ClipRecipe, 20> kBuiltinClips{{
    {"break", false},        {"sawWhirr", true},      {"explosion", false},   {"zap", false},
    {"click", false},        {"whoosh", false},       {"toasterDing", false}, {"fanHum", true},
    {"bearTrapSnap", false}, {"cannonBoom", false},   {"laserHum", true},     {"splat", false},
    {"jelly", false},        {"glassShatter", false}, {"fireCrackle", true},  {"magnetHum", true},
    {"electricBuzz", true},  {"thud", false},         {"pop", false},         {"win", false},
}};

inline std::span<const ClipRecipe> builtinClips() { return kBuiltinClips; }

// The baked samples of a built-in clip (read-only data of the binary, valid for the whole
// process); empty for an unknown name.
std::span<const float> builtinClipSamples(std::string_view name);

}  // namespace rf::audio
