#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_synth.h"

namespace rf::audio {
namespace {

// Writes 16-bit mono WAVs to $RAGFLING_DUMP_AUDIO, to listen to the clips by hand.
void dumpWav(const std::string& dir, std::string_view name, const std::vector<float>& x) {
  const std::string path = dir + "/" + std::string(name) + ".wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t bytes = static_cast<uint32_t>(x.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (float v : x) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
  std::fclose(f);
}

// Every built-in clip: in range, no DC, no click at its ends (or at the loop seam), and
// not piercing: the energy of the first difference measures brightness (a pure tone of
// frequency f gives (2 sin(pi f / fs))^2), kept below that of a ~4 kHz tone.
TEST(ClipSynth, EveryClipIsCleanAndSoft) {
  const char* dump = std::getenv("RAGFLING_DUMP_AUDIO");
  for (const ClipRecipe& recipe : builtinClips()) {
    SCOPED_TRACE(std::string(recipe.name));
    const std::vector<float> x = synthesizeClip(recipe.name);
    ASSERT_GT(x.size(), static_cast<size_t>(kSampleRate / 50));
    if (dump) dumpWav(dump, recipe.name, x);

    double sum = 0, energy = 0, diffEnergy = 0;
    float peak = 0, maxStep = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      ASSERT_TRUE(std::isfinite(x[i]));
      peak = std::max(peak, std::fabs(x[i]));
      sum += x[i];
      energy += double(x[i]) * x[i];
      if (i + 1 < x.size()) {
        const float d = x[i + 1] - x[i];
        diffEnergy += double(d) * d;
        maxStep = std::max(maxStep, std::fabs(d));
      }
    }
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 0.9f);
    EXPECT_LT(std::fabs(sum / double(x.size())), 0.01);
    const double brightness = diffEnergy / energy;
    EXPECT_LT(brightness, 0.32) << "too bright";

    if (recipe.loopable) {
      const float seam = std::fabs(x.front() - x.back());
      EXPECT_LE(seam, maxStep) << "loop seam clicks";
    } else {
      EXPECT_LT(std::fabs(x.front()), 0.02f);
      float tail = 0;
      for (size_t i = x.size() - kSampleRate / 1000; i < x.size(); ++i)
        tail = std::max(tail, std::fabs(x[i]));
      EXPECT_LT(tail, 0.01f) << "ends abruptly";
    }
  }
  EXPECT_TRUE(synthesizeClip("noSuchClip").empty());
}

// The game plays the clips baked at build time: they must be the synthesizer's output,
// sample for sample, and an AudioClip must hand them out as they are.
TEST(ClipSynth, BakedClipsAreTheSynthesizedOnes) {
  for (const ClipRecipe& recipe : builtinClips()) {
    SCOPED_TRACE(std::string(recipe.name));
    const std::vector<float> made = synthesizeClip(recipe.name);
    const std::span<const float> baked = builtinClipSamples(recipe.name);
    ASSERT_EQ(baked.size(), made.size());
    EXPECT_TRUE(std::equal(made.begin(), made.end(), baked.begin()));
    const AudioClip clip = AudioClip::find(recipe.name);
    ASSERT_TRUE(clip.valid());
    EXPECT_EQ(clip.samples().data(), baked.data());
    EXPECT_EQ(clip.loopable(), recipe.loopable);
  }
  EXPECT_TRUE(builtinClipSamples("noSuchClip").empty());
}

}  // namespace
}  // namespace rf::audio
