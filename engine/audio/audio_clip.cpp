#include "engine/audio/audio_clip.h"

#include <deque>
#include <mutex>

#include "engine/audio/clip_synth.h"

namespace rf {
namespace {

struct ClipData {
  std::string name;
  std::vector<float> samples;
  bool loopable = false;
};

// Clips never move once added (deque), so handles stay valid. The lock only guards the
// lookup table; clip data is read-only after it is added.
struct ClipTable {
  std::mutex mutex;
  std::deque<ClipData> clips;

  uint32_t findLocked(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
      if (clips[i].name == name) return static_cast<uint32_t>(i + 1);
    return 0;
  }
  uint32_t addLocked(std::string name, std::vector<float> samples, bool loopable) {
    clips.push_back(ClipData{std::move(name), std::move(samples), loopable});
    return static_cast<uint32_t>(clips.size());
  }
  const ClipData* get(uint32_t id) {
    std::lock_guard lock(mutex);
    return id >= 1 && id <= clips.size() ? &clips[id - 1] : nullptr;
  }
};

ClipTable& table() {
  static ClipTable t;
  return t;
}

const std::vector<float> kNoSamples;
const std::string kNoName;

}  // namespace

AudioClip AudioClip::find(std::string_view name) {
  ClipTable& t = table();
  std::lock_guard lock(t.mutex);
  if (uint32_t id = t.findLocked(name)) return AudioClip(id);
  for (const audio::ClipRecipe& recipe : audio::builtinClips()) {
    if (recipe.name == name)
      return AudioClip(t.addLocked(std::string(name), audio::synthesizeClip(name), recipe.loopable));
  }
  return AudioClip();
}

AudioClip AudioClip::create(std::string name, std::vector<float> samples, bool loopable) {
  ClipTable& t = table();
  std::lock_guard lock(t.mutex);
  if (name.empty() || samples.empty() || t.findLocked(name)) return AudioClip();
  return AudioClip(t.addLocked(std::move(name), std::move(samples), loopable));
}

void AudioClip::preloadBuiltins() {
  for (const audio::ClipRecipe& recipe : audio::builtinClips()) find(recipe.name);
}

const std::string& AudioClip::name() const {
  const ClipData* c = table().get(id_);
  return c ? c->name : kNoName;
}

float AudioClip::length() const {
  const ClipData* c = table().get(id_);
  return c ? static_cast<float>(c->samples.size()) / static_cast<float>(audio::kSampleRate) : 0.0f;
}

bool AudioClip::loopable() const {
  const ClipData* c = table().get(id_);
  return c && c->loopable;
}

const std::vector<float>& AudioClip::samples() const {
  const ClipData* c = table().get(id_);
  return c ? c->samples : kNoSamples;
}

}  // namespace rf
