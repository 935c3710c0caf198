#pragma once
// AudioSource: plays clips from an object.
//
// With playOnAwake the clip starts every time the source becomes enabled and active
// (so activating a "sounds" object starts its loop); it stops when the source is
// disabled, its object deactivated or destroyed. Sounds are not positional.
// volume and mute may be changed at any time: a playing sound follows by the end of the
// frame. pitch is read when a sound starts.

#include <array>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {

class AudioSource : public Component {
 public:
  std::string clip;  // clip name (AudioClip::find)
  bool loop = false;
  bool playOnAwake = true;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate
  bool mute = false;

  // Starts `clip` from the beginning, replacing this source's previous play().
  void play();
  // Plays a clip over whatever is playing (never loops); volumeScale multiplies volume.
  void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  void playOneShot(std::string_view clipName, float volumeScale = 1.0f);
  // Stops play() and every one-shot of this source.
  void stop();
  // True while play() or any one-shot of this source is sounding.
  bool isPlaying() const;

  AudioClip clipHandle() const { return AudioClip::find(clip); }
  void setClip(const AudioClip& c) { clip = c.name(); }
  // The mixer voice of play(), for diagnostics and tests.
  VoiceId voice() const { return main_; }

  void onEnable() override;
  void onDisable() override;

  // Called by the AudioSystem at the end of every frame.
  void syncVolume();

  static void reflect(TypeBuilder<AudioSource>& t);

 private:
  float effectiveVolume() const;

  static constexpr int kMaxShots = 8;
  VoiceId main_;
  std::array<VoiceId, kMaxShots> shots_{};
  std::array<float, kMaxShots> shotScale_{};
  int nextShot_ = 0;
  float appliedVolume_ = -1.0f;
  bool warnedMissing_ = false;
};

// The global volume of every sound (AudioListener.volume). The component itself marks
// the listening object in a scene and has no state; the volume is process-wide.
class AudioListener : public Component {
 public:
  // 0..1; 0 silences everything, including sounds started while it is 0.
  static float volume();
  static void setVolume(float volume);
};

}  // namespace rf
