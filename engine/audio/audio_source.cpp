/*
 * Turns a component's settings into mixer voices: one main voice for play() and eight slots for
 * overlapping one-shots. The source keeps only VoiceIds, so it must ask the mixer whether a sound
 * still runs. Volume reaches a voice twice, at its start and later through syncVolume(), which
 * compares against appliedVolume_ and rescales the one-shots by their stored factors. Enabling
 * registers the source with AudioSystem, which makes those syncs happen; disabling silences it and
 * takes it off the list.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace rf {

// The finite test comes before the clamp because std::clamp hands NaN straight back. Infinity also
// counts as silence here, not as full volume.
float AudioSource::effectiveVolume() const {
  if (mute || !std::isfinite(volume)) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::play() {
  AudioMixer& mixer = AudioMixer::instance();
  // The old voice ends before the clip is looked up, so a name that is not found leaves the main
  // voice silent.
  mixer.stop(main_);
  main_ = {};
  const AudioClip c = clipHandle();
  if (!c) {
    if (!warnedMissing_ && !clip.empty())
      log::warn("AudioSource on '{}': no clip named '{}'", gameObject() ? gameObject()->name() : "?", clip);
    warnedMissing_ = true;
    return;
  }
  PlayParams p;
  p.volume = effectiveVolume();
  p.pitch = pitch;
  p.loop = loop;
  main_ = mixer.play(c, p);
  appliedVolume_ = p.volume;
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  if (!c) return;
  AudioMixer& mixer = AudioMixer::instance();
  // Reuse a finished slot, else cut the oldest one-shot of this source.
  int slot = -1;
  // Ids that were never set or have gone stale report not playing, so both count as free slots.
  for (int i = 0; i < kMaxShots && slot < 0; ++i)
    if (!mixer.isPlaying(shots_[static_cast<size_t>(i)])) slot = i;
  if (slot < 0) {
    slot = nextShot_;
    mixer.stop(shots_[static_cast<size_t>(slot)]);
  }
  // The next forced cut begins at the slot after the one just used, wrapping from 7 to 0.
  nextShot_ = (slot + 1) % kMaxShots;
  const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  PlayParams p;
  p.volume = effectiveVolume() * scale;
  p.pitch = pitch;
  shots_[static_cast<size_t>(slot)] = mixer.play(c, p);
  // Kept so syncVolume() can rebuild the product: source volume 0.5 and scale 0.4 give 0.2.
  shotScale_[static_cast<size_t>(slot)] = scale;
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
  const AudioClip c = AudioClip::find(clipName);
  if (!c) {
    log::warn("AudioSource on '{}': no clip named '{}'", gameObject() ? gameObject()->name() : "?", clipName);
    return;
  }
  playOneShot(c, volumeScale);
}

void AudioSource::stop() {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.stop(main_);
  main_ = {};
  for (VoiceId& v : shots_) {
    mixer.stop(v);
    v = {};
  }
}

bool AudioSource::isPlaying() const {
  const AudioMixer& mixer = AudioMixer::instance();
  if (mixer.isPlaying(main_)) return true;
  return std::any_of(shots_.begin(), shots_.end(), [&](VoiceId v) { return mixer.isPlaying(v); });
}

void AudioSource::syncVolume() {
  const float v = effectiveVolume();
  // Exact comparison is enough, since effectiveVolume() never returns NaN. The initial -1 lies
  // outside its range, so the first sync always goes through.
  if (v == appliedVolume_) return;
  appliedVolume_ = v;
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setVolume(main_, v);
  for (int i = 0; i < kMaxShots; ++i)
    mixer.setVolume(shots_[static_cast<size_t>(i)], v * shotScale_[static_cast<size_t>(i)]);
}

void AudioSource::onEnable() {
  // Registration comes before play(), because fetching the system may create it, and its
  // constructor opens the device.
  if (Engine* e = Engine::currentOrNull()) e->system<AudioSystem>().add(this);
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  stop();
  // Uses findSystem, whose result may be null, so disabling a source during shutdown does not ask
  // for a system that is gone.
  if (Engine* e = Engine::currentOrNull())
    if (AudioSystem* s = e->findSystem<AudioSystem>()) s->remove(this);
}

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("mute", &AudioSource::mute)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop);
}

float AudioListener::volume() { return AudioMixer::instance().masterVolume(); }

void AudioListener::setVolume(float v) { AudioMixer::instance().setMasterVolume(v); }

}  // namespace rf
