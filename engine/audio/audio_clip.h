#pragma once
// A handle to a sound clip, found by name.
//
// Clips are mono float PCM at audio::kSampleRate, immutable once made, alive for the
// whole process. The built-in clips (engine/audio/builtin_clips.h) were made when the
// game was built: finding one copies nothing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class AudioClip {
 public:
  AudioClip() = default;

  // The clip of that name; an invalid handle when there is none.
  static AudioClip find(std::string_view name);
  // Adds a clip made in code (replacing none: a taken name gives an invalid handle).
  static AudioClip create(std::string name, std::vector<float> samples, bool loopable);

  bool valid() const { return id_ != 0; }
  explicit operator bool() const { return valid(); }
  uint32_t id() const { return id_; }

  const std::string& name() const;  // "" when invalid
  float length() const;             // seconds; 0 when invalid
  bool loopable() const;            // made to join end to start
  std::span<const float> samples() const;  // empty when invalid

  friend bool operator==(AudioClip a, AudioClip b) { return a.id_ == b.id_; }

 private:
  explicit AudioClip(uint32_t id) : id_(id) {}
  uint32_t id_ = 0;
};

}  // namespace rf
