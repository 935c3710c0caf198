#pragma once
// The sound device and its voices: the audio server under AudioSource.
//
// One per process (SDL_mixer is process-global). Main thread only. A voice is one
// playing clip on one mixer channel; callers hold a VoiceId (slot + generation), which
// goes stale once the voice ends or its slot is reused, so a stale id never touches
// another sound. When no device can be opened the mixer runs silent: voices are still
// created and end after their length (timed by update()), so game logic that asks
// "is it playing?" behaves the same.
//
// Volume: the device volume of a voice is master × voice volume (both 0..1); a master
// of 0 silences everything, including voices started while it is 0.
// Pitch: resampling, fixed when the voice starts (cached per clip and pitch).

#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace rf {

struct VoiceId {
  uint16_t slot = 0xFFFF;
  uint16_t generation = 0;
  bool valid() const { return slot != 0xFFFF; }
  explicit operator bool() const { return valid(); }
  friend bool operator==(VoiceId a, VoiceId b) { return a.slot == b.slot && a.generation == b.generation; }
};

struct PlayParams {
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate, clamped to 0.1..4
  bool loop = false;
};

class AudioMixer {
 public:
  static constexpr int kVoiceCount = 32;

  static AudioMixer& instance();

  // Opens the audio device (44.1 kHz stereo requested). On failure logs once and
  // returns false; the mixer then runs silent. Safe to call again.
  bool open();
  // Stops every voice and releases the device.
  void close();
  bool isOpen() const;
  // True while the open device is SDL's dummy driver (headless runs, tests): it mixes as
  // a real one does, but nothing is heard.
  bool isDummyDevice() const;

  // Starts a clip. When every slot is busy the oldest one-shot is cut; with only loops
  // busy, nothing plays and the id is invalid.
  VoiceId play(const AudioClip& clip, const PlayParams& params = {});
  void stop(VoiceId voice);
  void stopAll();
  bool isPlaying(VoiceId voice) const;
  void setVolume(VoiceId voice, float volume);
  // Prepares the device copy of a clip at pitch 1, so its first play costs nothing.
  void preload(const AudioClip& clip);

  void setMasterVolume(float volume);  // clamped to 0..1
  float masterVolume() const;

  // Once per frame, unscaled seconds: frees ended voices; times voices while silent.
  void update(float dt);

  // Probes. deviceVolume: the channel volume the device applies to this voice, 0..128,
  // or -1 when the voice is not on a device. mixedPeak: the largest |sample| the device
  // produced since resetMixedPeak(), 0..1; mixedFrames: sample frames mixed since then.
  int deviceVolume(VoiceId voice) const;
  float mixedPeak() const;
  uint64_t mixedFrames() const;
  void resetMixedPeak();
  int playingVoices() const;

  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

 private:
  AudioMixer();
  ~AudioMixer();
  struct Impl;
  Impl* impl_;
};

}  // namespace rf
