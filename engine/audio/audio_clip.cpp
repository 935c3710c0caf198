/*
 * Keeps all clips of the process in one locked table and hands out small integer handles to them.
 * A built-in clip enters the table the first time it is looked up, and a clip made in code enters
 * through create(). The accessors look the id up again on each call and fall back to an empty
 * value when it is invalid.
 */
#include "engine/audio/audio_clip.h"

#include <deque>
#include <mutex>

#include "engine/audio/builtin_clips.h"

namespace rf {
namespace {

struct ClipData {
  std::string name;
  std::vector<float> owned;         // a clip made in code
  std::span<const float> samples;  // owned, or a built-in clip's baked data
  bool loopable = false;
};

// Clips never move once added (deque), so handles stay valid. The lock only guards the
// lookup table; clip data is read-only after it is added.
struct ClipTable {
  std::mutex mutex;
  std::deque<ClipData> clips;

  // Ids are the index plus one, which leaves 0 for "none". The caller must hold the mutex, here
  // and in addLocked().
  uint32_t findLocked(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
      if (clips[i].name == name) return static_cast<uint32_t>(i + 1);
    return 0;
  }
  uint32_t addLocked(std::string name, std::vector<float> owned, std::span<const float> samples, bool loopable) {
    ClipData& c = clips.emplace_back();
    c.name = std::move(name);
    c.owned = std::move(owned);
    // The span is taken after the move, so it points into the vector in its final place.
    c.samples = c.owned.empty() ? samples : std::span<const float>(c.owned);
    c.loopable = loopable;
    return static_cast<uint32_t>(clips.size());
  }
  const ClipData* get(uint32_t id) {
    // Guards size and indexing against a thread that is adding a clip; the returned pointer is
    // used after the lock is gone.
    std::lock_guard lock(mutex);
    return id >= 1 && id <= clips.size() ? &clips[id - 1] : nullptr;
  }
};

ClipTable& table() {
  static ClipTable t;
  return t;
}

// name() returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoName;

}  // namespace

AudioClip AudioClip::find(std::string_view name) {
  ClipTable& t = table();
  std::lock_guard lock(t.mutex);
  // A repeated lookup gives the same id, which is what lets handles be compared.
  if (uint32_t id = t.findLocked(name)) return AudioClip(id);
  for (const audio::ClipRecipe& recipe : audio::builtinClips()) {
    if (recipe.name != name) continue;
    const std::span<const float> baked = audio::builtinClipSamples(name);
    // Nothing is added in this case, so the name stays free.
    if (baked.empty()) return AudioClip();
    return AudioClip(t.addLocked(std::string(name), {}, baked, recipe.loopable));
  }
  return AudioClip();
}

AudioClip AudioClip::create(std::string name, std::vector<float> samples, bool loopable) {
  ClipTable& t = table();
  std::lock_guard lock(t.mutex);
  // An empty sample vector would make addLocked() take the other span, so it is refused here.
  if (name.empty() || samples.empty() || t.findLocked(name)) return AudioClip();
  return AudioClip(t.addLocked(std::move(name), std::move(samples), {}, loopable));
}

const std::string& AudioClip::name() const {
  const ClipData* c = table().get(id_);
  return c ? c->name : kNoName;
}

float AudioClip::length() const {
  const ClipData* c = table().get(id_);
  // A clip of kSampleRate samples lasts one second.
  return c ? static_cast<float>(c->samples.size()) / static_cast<float>(audio::kSampleRate) : 0.0f;
}

bool AudioClip::loopable() const {
  const ClipData* c = table().get(id_);
  return c && c->loopable;
}

std::span<const float> AudioClip::samples() const {
  const ClipData* c = table().get(id_);
  return c ? c->samples : std::span<const float>();
}

}  // namespace rf
