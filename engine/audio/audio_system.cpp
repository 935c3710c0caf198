#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/builtin_clips.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace rf {

AudioSystem::AudioSystem() {
  sources_.reserve(64);
  AudioMixer& mixer = AudioMixer::instance();
  if (mixer.open())
    for (const audio::ClipRecipe& r : audio::builtinClips()) mixer.preload(AudioClip::find(r.name));
}

AudioSystem::~AudioSystem() {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.stopAll();
  // Closing a device waits two buffer lengths for the sound to drain (SDL's close): some
  // 50 ms at the end of every headless run and of every engine a test makes. The dummy
  // driver has nothing to drain, so its device stays open for the next engine, or until
  // the process ends.
  if (!mixer.isDummyDevice()) mixer.close();
}

bool AudioSystem::deviceOpen() const { return AudioMixer::instance().isOpen(); }

void AudioSystem::endFrame() {
  Engine* e = Engine::currentOrNull();
  AudioMixer::instance().update(e ? e->time().unscaledDeltaTime : 0.0f);
  for (AudioSource* s : sources_) s->syncVolume();
}

void AudioSystem::add(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::remove(AudioSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void registerAudioTypes() {
  registerType<AudioSource>("AudioSource");
  registerType<AudioListener>("AudioListener");
}

}  // namespace rf
