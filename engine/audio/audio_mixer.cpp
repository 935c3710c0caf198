/*
 * Plays clips on a fixed set of voices, where voice i drives SDL_mixer channel i. Starting a sound
 * picks a voice, fetches the clip from a cache of chunks already converted to the device's format
 * and pitch, and starts the channel. With no device open the same calls work silently, and
 * update() counts down the one-shots' time so that they still end. The caller keeps a slot and a
 * generation, so an id from an earlier sound in that slot no longer matches.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include "engine/core/log.h"

#include "engine/audio/builtin_clips.h"

namespace rf {
namespace {

// Cubic Hermite resampling of a mono clip; `ratio` input samples per output sample.
// Loops get an exact whole number of output samples and wrap, so the seam stays clean.
std::vector<float> resample(std::span<const float> in, double ratio, bool loop) {
  const size_t n = in.size();
  if (n == 0) return {};
  if (std::fabs(ratio - 1.0) < 1e-9) return std::vector<float>(in.begin(), in.end());
  // 1000 samples at ratio 1.5 give 667. For a loop the ratio then becomes 1000/667, so output 667
  // would fall exactly on input 1000, which is sample 0 again.
  size_t outLen = static_cast<size_t>(std::max(1.0, std::round(static_cast<double>(n) / ratio)));
  if (loop) ratio = static_cast<double>(n) / static_cast<double>(outLen);
  // The remainder of a negative index is negative in C++, hence the added n: with n = 4, index -1
  // gives 3. One-shots read silence beyond their ends.
  auto at = [&](long i) -> float {
    if (loop)
      return in[static_cast<size_t>(((i % static_cast<long>(n)) + static_cast<long>(n)) %
                                    static_cast<long>(n))];
    return i >= 0 && i < static_cast<long>(n) ? in[static_cast<size_t>(i)] : 0.0f;
  };
  std::vector<float> out(outLen);
  for (size_t k = 0; k < outLen; ++k) {
    // Computed from k each time, so rounding errors do not add up over a long clip.
    const double p = static_cast<double>(k) * ratio;
    const long j = static_cast<long>(std::floor(p));
    const float t = static_cast<float>(p - static_cast<double>(j));
    const float y0 = at(j - 1), y1 = at(j), y2 = at(j + 1), y3 = at(j + 2);
    // The curve passes through y1 at t = 0 and y2 at t = 1. For the samples 0, 0, 1, 1 the factors
    // are 0.5, 1.5 and -1, which give 0.5 at t = 0.5.
    const float c1 = 0.5f * (y2 - y0);
    const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    out[k] = ((c3 * t + c2) * t + c1) * t + y1;
  }
  return out;
}

// One cached conversion of a clip. The clip, pitchKey and loop together are its key, and lastUse
// orders the eviction.
struct Chunk {
  uint32_t clip = 0;
  int pitchKey = 100;  // pitch × 100
  bool loop = false;
  Mix_Chunk* chunk = nullptr;
  // Owned PCM in device format (QuickLoad does not copy). Not zero-filled first: the
  // conversion writes every byte that is played, and untouched pages stay unmapped.
  std::unique_ptr<uint8_t[]> data;
  uint64_t lastUse = 0;
};

struct Voice {
  // Raised at each start in this slot, so older ids stop matching.
  uint16_t generation = 0;
  bool active = false;
  bool loop = false;
  float volume = 1.0f;
  float remaining = 0.0f;  // seconds, silent mode only
  uint64_t serial = 0;     // start order, for stealing the oldest
  // Borrowed from the cache; while the voice is active it protects the chunk from eviction.
  const Chunk* chunk = nullptr;
};

}  // namespace

struct AudioMixer::Impl {
  bool open = false;
  bool triedAndFailed = false;
  int freq = audio::kSampleRate;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;

  float master = 1.0f;
  std::array<Voice, kVoiceCount> voices{};
  uint64_t serial = 0;
  // Pointers, so a voice's chunk stays put when the vector grows.
  std::vector<Chunk*> chunks;

  // Written by the post-mix callback on the audio thread and read from outside it, hence atomic.
  std::atomic<float> peak{0.0f};
  std::atomic<uint64_t> frames{0};

  int volumeFor(const Voice& v) const {
    // Master 0.5 and volume 0.5 give 0.25 of MIX_MAX_VOLUME (128), which is 32.
    return static_cast<int>(std::lround(std::clamp(master * v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }

  // SDL_mixer calls this with each finished buffer. It finds the largest absolute sample, scaled
  // so that full range is 1 in every format: a 16-bit -16384 counts as 0.5.
  static void SDLCALL postMix(void* udata, Uint8* stream, int len) {
    auto* self = static_cast<Impl*>(udata);
    float m = 0.0f;
    const int bytesPerSample = SDL_AUDIO_BITSIZE(self->format) / 8;
    const int count = bytesPerSample > 0 ? len / bytesPerSample : 0;
    if (SDL_AUDIO_ISFLOAT(self->format)) {
      const float* s = reinterpret_cast<const float*>(stream);
      for (int i = 0; i < count; ++i) m = std::max(m, std::fabs(s[i]));
    } else if (bytesPerSample == 2) {
      const int16_t* s = reinterpret_cast<const int16_t*>(stream);
      for (int i = 0; i < count; ++i) m = std::max(m, std::fabs(static_cast<float>(s[i]) / 32768.0f));
    } else if (bytesPerSample == 4) {
      const int32_t* s = reinterpret_cast<const int32_t*>(stream);
      for (int i = 0; i < count; ++i) m = std::max(m, std::fabs(static_cast<float>(s[i]) / 2147483648.0f));
    } else if (bytesPerSample == 1) {
      const bool isSigned = SDL_AUDIO_ISSIGNED(self->format);
      for (int i = 0; i < count; ++i) {
        // Unsigned 8-bit audio has its silence at 128.
        const int v = isSigned ? static_cast<int8_t>(stream[i]) : static_cast<int>(stream[i]) - 128;
        m = std::max(m, std::fabs(static_cast<float>(v) / 128.0f));
      }
    }
    float prev = self->peak.load(std::memory_order_relaxed);
    // A failed exchange reloads prev, so the loop ends once the stored peak is at least m.
    while (m > prev && !self->peak.compare_exchange_weak(prev, m)) {
    }
    // Samples of all channels are interleaved: 2048 of them in stereo are 1024 frames.
    if (self->channels > 0) self->frames.fetch_add(static_cast<uint64_t>(count / self->channels));
  }

  const Chunk* chunkFor(const AudioClip& clip, float pitch, bool loop) {
    // Pitch is rounded to hundredths, so 1.0 and 1.004 share key 100. The ratio comes from the
    // key, so the cached sound does not depend on which pitch asked first.
    const int key = static_cast<int>(std::lround(pitch * 100.0f));
    // At equal rates, pitch 2 gives ratio 2 and half the samples. A device at twice the clip rate
    // gives 0.5 at pitch 1.
    const double ratio = (static_cast<double>(key) / 100.0) * audio::kSampleRate / static_cast<double>(freq);
    // Without resampling a loop and a one-shot of the same clip share one copy.
    if (std::fabs(ratio - 1.0) < 1e-9) loop = false;
    for (Chunk* c : chunks) {
      if (c->clip == clip.id() && c->pitchKey == key && c->loop == loop) {
        c->lastUse = ++serial;
        return c;
      }
    }
    evictIfFull();
    // At pitch 1 the clip's own samples are converted as they are (no copy).
    std::vector<float> resampled;
    std::span<const float> mono = clip.samples();
    if (std::fabs(ratio - 1.0) >= 1e-9) mono = resampled = resample(mono, ratio, loop);

    SDL_AudioCVT cvt;
    // The rate is the same on both sides because resample() has already dealt with it; SDL changes
    // only the sample format and the channel count.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, freq, format, static_cast<Uint8>(channels), freq) < 0) {
      log::warn("audio: cannot convert clip '{}' to the device format: {}", clip.name(), SDL_GetError());
      return nullptr;
    }
    auto* c = new Chunk;
    c->clip = clip.id();
    c->pitchKey = key;
    c->loop = loop;
    const size_t bytes = mono.size() * sizeof(float);
    // SDL converts in place and may need len_mult times the input size on the way, even when the
    // result is smaller.
    c->data = std::make_unique_for_overwrite<uint8_t[]>(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(c->data.get(), mono.data(), bytes);
    cvt.buf = c->data.get();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
      log::warn("audio: converting clip '{}' failed: {}", clip.name(), SDL_GetError());
      delete c;
      return nullptr;
    }
    const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes;
    if (converted < bytes * static_cast<size_t>(std::max(1, cvt.len_mult))) {
      // The conversion needed len_mult times the room; keep only what it made.
      auto exact = std::make_unique_for_overwrite<uint8_t[]>(converted);
      std::memcpy(exact.get(), c->data.get(), converted);
      c->data = std::move(exact);
    }
    // The chunk keeps this pointer, so the buffer must have its final size and place by now.
    c->chunk = Mix_QuickLoad_RAW(c->data.get(), static_cast<Uint32>(converted));
    if (!c->chunk) {
      log::warn("audio: cannot load clip '{}': {}", clip.name(), Mix_GetError());
      delete c;
      return nullptr;
    }
    c->lastUse = ++serial;
    chunks.push_back(c);
    return c;
  }

  // Drops at most one chunk, the least recently used that no active voice holds. If all are held,
  // the cache grows past the limit instead.
  void evictIfFull() {
    constexpr size_t kMaxChunks = 96;
    if (chunks.size() < kMaxChunks) return;
    Chunk* oldest = nullptr;
    for (Chunk* c : chunks) {
      bool inUse = false;
      for (const Voice& v : voices) inUse |= v.active && v.chunk == c;
      if (!inUse && (!oldest || c->lastUse < oldest->lastUse)) oldest = c;
    }
    if (!oldest) return;
    freeChunk(oldest);
    chunks.erase(std::find(chunks.begin(), chunks.end(), oldest));
  }

  static void freeChunk(Chunk* c) {
    // Comes before the delete, since a channel may still be reading the PCM that the Chunk owns.
    if (c->chunk) Mix_FreeChunk(c->chunk);  // also halts any channel still playing it
    delete c;
  }

  // An active voice may have run out since the last update(), so the channel itself is asked, or
  // the remaining time in silent mode.
  bool voicePlaying(int slot) const {
    const Voice& v = voices[static_cast<size_t>(slot)];
    if (!v.active) return false;
    if (open) return Mix_Playing(slot) != 0;
    return v.loop || v.remaining > 0.0f;
  }

  const Voice* get(VoiceId id) const {
    if (!id.valid() || id.slot >= kVoiceCount) return nullptr;
    const Voice& v = voices[id.slot];
    // Rejects ids whose voice has ended or whose slot has been given to a newer sound.
    return v.active && v.generation == id.generation ? &v : nullptr;
  }
  Voice* get(VoiceId id) { return const_cast<Voice*>(static_cast<const Impl*>(this)->get(id)); }
};

AudioMixer& AudioMixer::instance() {
  // Never destroyed: closing the device belongs to the audio system's shutdown, not to
  // static destruction, when SDL may already be gone.
  static AudioMixer* mixer = new AudioMixer;
  return *mixer;
}

AudioMixer::AudioMixer() : impl_(new Impl) {}

AudioMixer::~AudioMixer() { delete impl_; }

bool AudioMixer::open() {
  Impl& m = *impl_;
  if (m.open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // Warns once for a series of failed attempts; a successful open resets this.
    if (!m.triedAndFailed) log::warn("audio: no audio driver ({}); running silent", SDL_GetError());
    m.triedAndFailed = true;
    return false;
  }
  if (Mix_OpenAudio(audio::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    if (!m.triedAndFailed)
      log::warn("audio: cannot open the audio device ({}); running silent", Mix_GetError());
    m.triedAndFailed = true;
    // Balances the successful init above, since SDL counts them.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may differ from what was asked, and chunks must match what it really uses.
  Mix_QuerySpec(&freq, &format, &channels);
  m.freq = freq > 0 ? freq : audio::kSampleRate;
  m.format = format ? format : AUDIO_S16SYS;
  m.channels = channels > 0 ? channels : 2;
  Mix_AllocateChannels(kVoiceCount);
  // Installed after the format and channel count are set, because the callback reads both.
  Mix_SetPostMix(&Impl::postMix, &m);
  // Silent-mode voices have no channel behind them; they end here.
  for (Voice& v : m.voices) v.active = false;
  m.open = true;
  m.triedAndFailed = false;
  log::debug("audio: device open, {} Hz, {} channels, driver {}", m.freq, m.channels,
             SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  return true;
}

void AudioMixer::close() {
  Impl& m = *impl_;
  if (!m.open) {
    for (Voice& v : m.voices) v.active = false;
    return;
  }
  // Playback stops before the memory it reads is freed, and the chunks are freed while the mixer
  // is still open. The cache is emptied because the next device may use another format.
  Mix_HaltChannel(-1);
  Mix_SetPostMix(nullptr, nullptr);
  for (Chunk* c : m.chunks) Impl::freeChunk(c);
  m.chunks.clear();
  for (Voice& v : m.voices) {
    v.active = false;
    v.chunk = nullptr;
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.open = false;
}

bool AudioMixer::isOpen() const { return impl_->open; }

bool AudioMixer::isDummyDevice() const {
  const char* driver = impl_->open ? SDL_GetCurrentAudioDriver() : nullptr;
  return driver && std::strcmp(driver, "dummy") == 0;
}

VoiceId AudioMixer::play(const AudioClip& clip, const PlayParams& params) {
  Impl& m = *impl_;
  if (!clip.valid()) return {};
  // A pitch of 0 becomes 0.1, so neither the length nor the resampling below divides by zero.
  const float pitch = std::clamp(params.pitch, 0.1f, 4.0f);

  int slot = -1;
  for (int i = 0; i < kVoiceCount && slot < 0; ++i)
    if (!m.voicePlaying(i)) slot = i;
  if (slot < 0) {  // cut the oldest one-shot
    uint64_t oldest = UINT64_MAX;
    for (int i = 0; i < kVoiceCount; ++i) {
      const Voice& v = m.voices[static_cast<size_t>(i)];
      // Loops are never cut, so when every voice is looping the new sound is refused with an
      // invalid id.
      if (!v.loop && v.serial < oldest) {
        oldest = v.serial;
        slot = i;
      }
    }
    if (slot < 0) return {};
    if (m.open) Mix_HaltChannel(slot);
  }

  Voice& v = m.voices[static_cast<size_t>(slot)];
  v.generation = static_cast<uint16_t>(v.generation + 1);
  v.active = true;
  v.loop = params.loop;
  v.volume = std::clamp(params.volume, 0.0f, 1.0f);
  v.serial = ++m.serial;
  // A 3 s clip at pitch 2 lasts 1.5 s.
  v.remaining = clip.length() / pitch;
  // The voice is already active, so a chunk left from its last sound would look in use to the
  // eviction inside chunkFor().
  v.chunk = nullptr;

  if (m.open) {
    const Chunk* chunk = m.chunkFor(clip, pitch, params.loop);
    if (!chunk) {
      v.active = false;
      return {};
    }
    v.chunk = chunk;
    // Volume first: the channel must never mix a buffer at the old volume.
    Mix_Volume(slot, m.volumeFor(v));
    // -1 repeats without end, 0 plays once.
    if (Mix_PlayChannel(slot, chunk->chunk, params.loop ? -1 : 0) < 0) {
      log::warn("audio: cannot play '{}': {}", clip.name(), Mix_GetError());
      v.active = false;
      return {};
    }
  }
  return VoiceId{static_cast<uint16_t>(slot), v.generation};
}

void AudioMixer::stop(VoiceId id) {
  Impl& m = *impl_;
  Voice* v = m.get(id);
  // A late stop with an old id must not cut the sound that took over the slot.
  if (!v) return;
  if (m.open) Mix_HaltChannel(id.slot);
  v->active = false;
}

void AudioMixer::stopAll() {
  Impl& m = *impl_;
  if (m.open) Mix_HaltChannel(-1);
  for (Voice& v : m.voices) v.active = false;
}

bool AudioMixer::isPlaying(VoiceId id) const { return impl_->get(id) && impl_->voicePlaying(id.slot); }

void AudioMixer::setVolume(VoiceId id, float volume) {
  Impl& m = *impl_;
  Voice* v = m.get(id);
  if (!v) return;
  v->volume = std::clamp(volume, 0.0f, 1.0f);
  if (m.open) Mix_Volume(id.slot, m.volumeFor(*v));
}

void AudioMixer::preload(const AudioClip& clip) {
  // Uses pitch 1 and the clip's own loop flag, so a later play() with the same settings finds the
  // chunk in the cache.
  if (impl_->open && clip.valid()) impl_->chunkFor(clip, 1.0f, clip.loopable());
}

void AudioMixer::setMasterVolume(float volume) {
  Impl& m = *impl_;
  // NaN would pass through clamp, so a value that is not finite means silence. The level is kept
  // while closed and applies to voices started after opening.
  m.master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (!m.open) return;
  for (int i = 0; i < kVoiceCount; ++i) {
    const Voice& v = m.voices[static_cast<size_t>(i)];
    if (v.active) Mix_Volume(i, m.volumeFor(v));
  }
}

float AudioMixer::masterVolume() const { return impl_->master; }

void AudioMixer::update(float dt) {
  Impl& m = *impl_;
  for (int i = 0; i < kVoiceCount; ++i) {
    Voice& v = m.voices[static_cast<size_t>(i)];
    if (!v.active) continue;
    // Only silent one-shots need the countdown; with a device, the channel tells when a sound has
    // ended.
    if (!m.open && !v.loop) v.remaining -= dt;
    if (!m.voicePlaying(i)) v.active = false;
  }
}

int AudioMixer::deviceVolume(VoiceId id) const {
  const Impl& m = *impl_;
  if (!m.open || !m.get(id)) return -1;
  // Passing -1 reads the channel's volume without changing it.
  return Mix_Volume(id.slot, -1);
}

float AudioMixer::mixedPeak() const { return impl_->peak.load(); }
uint64_t AudioMixer::mixedFrames() const { return impl_->frames.load(); }

void AudioMixer::resetMixedPeak() {
  impl_->peak.store(0.0f);
  impl_->frames.store(0);
}

int AudioMixer::playingVoices() const {
  int n = 0;
  // Asks each voice directly, so a sound that ended since the last update() is not counted.
  for (int i = 0; i < kVoiceCount; ++i) n += impl_->voicePlaying(i) ? 1 : 0;
  return n;
}

}  // namespace rf
