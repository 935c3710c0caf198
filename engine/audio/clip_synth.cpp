/*
 * Renders the built-in clips from arithmetic alone: synthesizeClip() picks a recipe by name, and
 * the recipe sums sines, filtered noise and short grains into a mono float buffer. One-shot
 * recipes end in finishOneShot(), loop recipes in LoopBuilder::finish(); both set the final peak,
 * so the gains inside a recipe only balance its layers against each other. Filters, phases and the
 * random generator carry state from sample to sample, so samples must be produced in order.
 * Recipes with noise seed their own generator with a constant, so a clip does not depend on which
 * others were made before it.
 */
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

// Small synthesis kit: noise, RBJ biquads, envelopes. Everything is kept soft on purpose:
// transients are band-limited, bright layers are low-passed and each clip ends in a fade,
// so nothing clicks or hisses at full volume.

namespace rf::audio {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kFs = static_cast<float>(kSampleRate);

// A 32-bit xorshift generator. Zero is its fixed point and would yield zeros for ever, hence the
// replacement for a zero seed. Adding or moving a draw changes everything a recipe draws after it.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  uint32_t bits() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215 / 16777216,
  // so 1 is never reached.
  float uniform() { return static_cast<float>(bits() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float noise() { return uniform() * 2.0f - 1.0f; }                                   // [-1, 1)
  float range(float a, float b) { return a + (b - a) * uniform(); }
};

// Transposed direct form II biquad (RBJ cookbook coefficients).
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

  // Only the coefficients change; z1 and z2 stay. Recipes can therefore retune a filter in the
  // middle of a sound without restarting it.
  void set(float nb0, float nb1, float nb2, float a0, float na1, float na2) {
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    a1 = na1 / a0;
    a2 = na2 / a0;
  }
  // Limits the frequency to 10..19845 Hz. At 0 or at half the sample rate the sine in the formulas
  // vanishes, and with it the damping that keeps the filter stable.
  static float clampF(float f) { return std::clamp(f, 10.0f, kFs * 0.45f); }
  void lowpass(float f, float q = 0.707f) {
    const float w = kTwoPi * clampF(f) / kFs, c = std::cos(w), a = std::sin(w) / (2 * q);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
  }
  void highpass(float f, float q = 0.707f) {
    const float w = kTwoPi * clampF(f) / kFs, c = std::cos(w), a = std::sin(w) / (2 * q);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
  }
  void bandpass(float f, float q = 1.0f) {  // 0 dB peak gain
    const float w = kTwoPi * clampF(f) / kFs, c = std::cos(w), a = std::sin(w) / (2 * q);
    set(a, 0, -a, 1 + a, -2 * c, 1 - a);
  }
  float process(float x) {
    const float y = b0 * x + z1;
    // z1 needs the z2 of the previous sample, so it is updated first.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Brown-ish noise: leaky integral of white noise, roughly unit range.
struct BrownNoise {
  // The leak keeps the sum from drifting away. With white noise in [-1, 1) the level settles near
  // 0.4 RMS, though single peaks can go higher.
  float y = 0;
  float next(Rng& rng) {
    y = 0.985f * y + 0.12f * rng.noise();
    return y;
  }
};

// The slope is zero at both ends, so fades built on it start and stop without a corner: 0.25 gives
// 0.156, 0.5 gives 0.5.
float smooth01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Rises over `attack` seconds, then decays exponentially with time constant tau.
float ad(float t, float attack, float tau) {
  // With attack 0.002 and tau 0.07 the result reaches 1 at 2 ms and has dropped to 0.37 at 72 ms.
  // An attack of 0 is allowed: the division is skipped and the decay starts at once.
  if (t < 0) return 0;
  if (t < attack) return smooth01(t / attack);
  return std::exp(-(t - attack) / tau);
}

// Truncates: 0.0005 s is 22.05 samples and becomes 22.
int samples(float seconds) { return static_cast<int>(seconds * kFs); }

// Band-limited sawtooth with a soft top: harmonics above ~3 kHz roll off.
float softSaw(float phase, float f0) {
  // sin(n·phase) by the Chebyshev recurrence: one sin and one cos per sample.
  const float s1 = std::sin(phase), c2 = 2.0f * std::cos(phase);
  // Each step uses sin((n+1)p) = 2·cos(p)·sin(n·p) - sin((n-1)p), starting from sin(0) and sin(p).
  float prev = 0.0f, cur = s1, v = 0.0f;
  for (int n = 1; n < 40; ++n) {
    const float f = f0 * static_cast<float>(n);
    // Whichever limit comes first ends the series. At 240 Hz harmonic 37 (8880 Hz) is the last one
    // added; at 150 Hz the count stops it at 39 (5850 Hz).
    if (f > 9000.0f) break;
    const float roll = 1.0f / (1.0f + (f / 3000.0f) * (f / 3000.0f));
    v += cur * roll / static_cast<float>(n);
    const float next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  return v * 0.6f;
}

// A burst of band-passed noise added into out at t0.
void addGrain(std::vector<float>& out, Rng& rng, float t0, float duration, float freq, float q, float amp,
              float tau) {
  // A new filter for each grain, so nothing rings over from the one before.
  Biquad bp;
  bp.bandpass(freq, q);
  // t0 must not be negative, as only the end of the buffer is checked. A grain that reaches past
  // the end is cut there.
  const int start = samples(t0), n = samples(duration);
  for (int i = 0; i < n && start + i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // The second factor closes the grain over its last 30%: one of 10 ms fades from 7 ms to 10 ms,
    // so even a long tau ends at silence.
    const float env = ad(t, 0.0006f, tau) * (1.0f - smooth01((t - duration * 0.7f) / (duration * 0.3f)));
    out[start + i] += bp.process(rng.noise()) * amp * env * 2.5f;
  }
}

// A decaying sine partial added into out.
void addPartial(std::vector<float>& out, float t0, float freq, float amp, float tau, float attack = 0.001f) {
  // A negative start moves to 0. Time counts from the start, so the sine begins at phase zero
  // without a step.
  const int start = std::max(0, samples(t0));
  for (int i = start; i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i - start) / kFs;
    const float env = ad(t, attack, tau);
    // Stops once the partial is inaudible, about 9.2 tau after the attack. The attack has to be
    // excluded because the envelope starts at 0 there and would end the loop on its first sample.
    if (t > attack && env < 1e-4f) break;
    out[i] += std::sin(kTwoPi * freq * t) * amp * env;
  }
}

void softClip(std::vector<float>& x, float drive) {
  const float norm = 1.0f / std::tanh(drive);
  for (float& v : x) v = std::tanh(v * drive) * norm;
}

void normalize(std::vector<float>& x, float peak) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  // A silent buffer is left as it is; scaling it would divide by zero.
  if (m < 1e-9f) return;
  const float g = peak / m;
  for (float& v : x) v *= g;
}

// One-shots: DC blocked, a short fade-in, a fade-out over the tail, set to a peak.
void finishOneShot(std::vector<float>& x, float peak, float fadeOut = 0.02f) {
  // A one-pole high-pass at about 20 Hz. It runs before the fades because its output need not
  // begin or end at zero, and the peak is set last because both earlier steps change it.
  float prevX = 0, prevY = 0;
  const float r = 1.0f - kTwoPi * 20.0f / kFs;
  for (float& v : x) {
    const float y = v - prevX + r * prevY;
    prevX = v;
    prevY = y;
    v = y;
  }
  // Capped at the clip's length, so a very short or empty buffer is never overrun. The first
  // sample gets weight 0.
  const int in = std::min<int>(samples(0.0005f), static_cast<int>(x.size()));
  for (int i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
  const int out = std::min<int>(samples(fadeOut), static_cast<int>(x.size()));
  for (int i = 0; i < out; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(out);
    // Runs backwards from the last sample, whose weight is 0. Squaring the weight makes the tail
    // fall faster at first and arrive at silence gently.
    x[x.size() - 1 - i] *= w * w;
  }
  normalize(x, peak);
}

// Loops: tonal layers come from a periodic function (integer cycles per loop, filters
// warmed up over one extra period); noisy layers are rendered long and folded back with
// an equal-power crossfade so the seam does not click.
struct LoopBuilder {
  // length and crossfade must stay declared before the buffers, since members are initialized in
  // declaration order and both buffers take their size from them. The crossfade may not exceed the
  // length, as finish() writes that many samples into a buffer of the loop's length.
  int length;     // loop length in samples
  int crossfade;  // samples folded back
  std::vector<float> tonal, noisy;

  LoopBuilder(float seconds, float crossfadeSeconds)
      : length(samples(seconds)),
        crossfade(samples(crossfadeSeconds)),
        tonal(length, 0.0f),
        noisy(length + crossfade, 0.0f) {}

  // Renders a tonal layer through f(t) twice and keeps the second period, so the state of
  // any filter inside f is periodic too.
  void addTonal(const std::function<float(float)>& f) {
    // Time wraps at the loop length, so f must complete whole cycles within it. A filter inside f
    // starts from rest in the first pass, which is thrown away; the second begins in the state the
    // loop's end leaves behind.
    for (int i = 0; i < 2 * length; ++i) {
      const float v = f(static_cast<float>(i % length) / kFs);
      if (i >= length) tonal[i - length] += v;
    }
  }
  void addNoisy(const std::function<float(float)>& f) {
    // Here time runs on past the loop end instead of wrapping, so the extra samples are a true
    // continuation of the last ones.
    for (int i = 0; i < length + crossfade; ++i) noisy[i] += f(static_cast<float>(i) / kFs);
  }

  std::vector<float> finish(float peak) {
    std::vector<float> out(length);
    for (int i = 0; i < length; ++i) out[i] = noisy[i];
    // The loop opens almost entirely on noisy[length], the natural successor of its last sample,
    // and has moved over to the buffer's own beginning by the end of the fade. The squares of both
    // weights add up to 1, which holds the loudness of unrelated noise steady.
    for (int i = 0; i < crossfade; ++i) {
      const float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(crossfade);
      out[i] = noisy[i] * std::sin(w * kPi / 2) + noisy[length + i] * std::cos(w * kPi / 2);
    }
    // Added after the crossfade: the tonal layer already joins up, and fading it against itself
    // would change its level.
    for (int i = 0; i < length; ++i) out[i] += tonal[i];
    // Removes the offset with one constant for the whole loop. The running filter that one-shots
    // use would start from rest and spoil the seam.
    float mean = 0;
    for (float v : out) mean += v;
    mean /= static_cast<float>(length);
    for (float& v : out) v -= mean;
    normalize(out, peak);
    return out;
  }
};

// ---- one-shots -------------------------------------------------------------

std::vector<float> makeBreak() {
  Rng rng(101);
  std::vector<float> x(samples(0.5f), 0.0f);
  // Body thump under the crack.
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // The phase is accumulated because the pitch moves, here from 130 Hz down to 60 Hz.
    // Multiplying the current frequency by t would bend the sweep. The other gliding tones below
    // work the same way.
    ph += kTwoPi * (60.0f + 70.0f * std::exp(-t / 0.03f)) / kFs;
    x[i] += std::sin(ph) * ad(t, 0.002f, 0.07f) * 0.8f;
  }
  // The crack itself.
  Biquad crack;
  crack.bandpass(2600.0f, 0.9f);
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    x[i] += crack.process(rng.noise()) * ad(t, 0.0005f, 0.012f) * 2.2f;
  }
  // Crunch: splintering grains thinning out.
  for (int g = 0; g < 14; ++g) {
    // The exponent crowds the grains towards the start: a draw of 0.5 lands at about 0.084 s,
    // although the latest can come near 0.264 s. Later grains are quieter too.
    const float t0 = 0.004f + 0.26f * std::pow(rng.uniform(), 1.7f);
    addGrain(x, rng, t0, rng.range(0.006f, 0.025f), rng.range(700.0f, 2600.0f), 1.2f,
             rng.range(0.25f, 0.7f) * std::exp(-t0 / 0.15f), 0.006f);
  }
  // Filters the finished mix, so the crack and the grains are darkened together.
  Biquad lp;
  lp.lowpass(7000.0f);
  for (float& v : x) v = lp.process(v);
  softClip(x, 1.2f);
  finishOneShot(x, 0.8f, 0.05f);
  return x;
}

std::vector<float> makeExplosion() {
  Rng rng(202);
  std::vector<float> x(samples(2.0f), 0.0f);
  Biquad hp, body, rumbleLp;
  hp.highpass(1000.0f);
  rumbleLp.lowpass(250.0f);
  BrownNoise brown;
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // Retunes every 16 samples, about 0.36 ms, which spares most of the trigonometry while the
    // cutoff still glides. Sample 0 passes the test, so the filter is set before its first use.
    // The cutoff falls from 3650 Hz to 150 Hz and is near 1440 Hz after 0.25 s.
    if ((i & 15) == 0) body.lowpass(150.0f + 3500.0f * std::exp(-t / 0.25f), 0.8f);
    // One draw feeds both the crack and the body, so they are two bands of the same noise.
    const float w = rng.noise();
    float v = hp.process(w) * ad(t, 0.0005f, 0.02f) * 0.6f;
    v += body.process(w) * ad(t, 0.004f, 0.5f) * 1.1f;
    ph += kTwoPi * (28.0f + 50.0f * std::exp(-t / 0.15f)) / kFs;
    v += std::sin(ph) * ad(t, 0.003f, 0.4f) * 0.9f;
    v += rumbleLp.process(brown.next(rng)) * ad(t, 0.05f, 0.9f) * 1.2f;
    x[i] = v;
  }
  for (int g = 0; g < 10; ++g) {  // falling debris
    const float t0 = rng.range(0.12f, 0.9f);
    addGrain(x, rng, t0, rng.range(0.004f, 0.015f), rng.range(1500.0f, 4000.0f), 1.5f,
             0.12f * std::exp(-t0 / 0.5f), 0.004f);
  }
  softClip(x, 1.5f);
  // The rumble is still at about 11% of its envelope when the buffer ends, hence the long fade.
  finishOneShot(x, 0.85f, 0.3f);
  return x;
}

std::vector<float> makeZap() {
  Rng rng(303);
  std::vector<float> x(samples(0.35f), 0.0f);
  Biquad jitterLp, crackle, lp;
  jitterLp.lowpass(200.0f);
  crackle.bandpass(4000.0f, 1.0f);
  lp.lowpass(6000.0f);
  float ph = 0, gate = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // Noise below 200 Hz wanders slowly enough to be heard as an unsteady pitch; the factor makes
    // up for the level the filter removes.
    const float jitter = jitterLp.process(rng.noise()) * 4.0f;
    const float f = (250.0f + 1800.0f * std::exp(-t / 0.05f)) * (1.0f + 0.15f * jitter);
    ph += kTwoPi * f / kFs;
    // Driving the sine into tanh flattens its tops, which adds the harsh odd harmonics.
    float v = std::tanh(3.0f * std::sin(ph)) * ad(t, 0.001f, 0.09f) * 0.5f;
    // The gate is redrawn every 147 samples and opens about 70% of the time. It switches abruptly;
    // the 6 kHz low-pass on the sum rounds the edges.
    if (i % 147 == 0) gate = rng.uniform() > 0.3f ? 1.0f : 0.0f;  // ~300 Hz sample-and-hold
    v += crackle.process(rng.noise()) * gate * ad(t, 0.001f, 0.05f) * 1.0f;
    x[i] = lp.process(v);
  }
  finishOneShot(x, 0.7f, 0.05f);
  return x;
}

std::vector<float> makeClick() {
  Rng rng(404);
  std::vector<float> x(samples(0.06f), 0.0f);
  Biquad hp;
  hp.highpass(3000.0f);
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // Two short tones and a noise tick, the higher parts dying first: 2 ms for the noise, 4 ms at
    // 2000 Hz, 12 ms at 1100 Hz.
    x[i] = std::sin(kTwoPi * 2000.0f * t) * ad(t, 0.0003f, 0.004f) * 0.6f +
           std::sin(kTwoPi * 1100.0f * t) * ad(t, 0.0005f, 0.012f) * 0.5f +
           hp.process(rng.noise()) * ad(t, 0.0002f, 0.002f) * 0.3f;
  }
  finishOneShot(x, 0.5f, 0.02f);
  return x;
}

std::vector<float> makeWhoosh() {
  Rng rng(505);
  const float T = 0.7f;
  std::vector<float> x(samples(T), 0.0f);
  Biquad pink, bp, low;
  pink.lowpass(3000.0f);
  low.lowpass(400.0f);
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    const float s = std::sin(kPi * t / T);
    // The band rises from 250 Hz to 1650 Hz at the middle of the clip and falls back again.
    if ((i & 15) == 0) bp.bandpass(250.0f + 1400.0f * s * s, 1.2f);
    // The exponent moves the loudest point forward to about 0.29 s, ahead of the brightest at 0.35
    // s, so the sound dulls as it passes.
    const float e = std::sin(kPi * std::pow(t / T, 0.8f));
    const float n = pink.process(rng.noise());
    x[i] = (bp.process(n) * 1.5f + low.process(n) * 0.5f) * e * e;
  }
  finishOneShot(x, 0.7f, 0.05f);
  return x;
}

std::vector<float> makeToasterDing() {
  Rng rng(606);
  std::vector<float> x(samples(1.8f), 0.0f);
  // The toaster's spring pop.
  Biquad lp, hp;
  lp.lowpass(1200.0f);
  float ph = 0;
  // Covers only the first 0.2 s; by then the pop's envelope has fallen below 1%.
  for (size_t i = 0; i < static_cast<size_t>(samples(0.2f)); ++i) {
    const float t = static_cast<float>(i) / kFs;
    ph += kTwoPi * (110.0f + 60.0f * std::exp(-t / 0.02f)) / kFs;
    x[i] +=
        std::sin(ph) * ad(t, 0.001f, 0.035f) * 0.6f + lp.process(rng.noise()) * ad(t, 0.0005f, 0.015f) * 0.8f;
  }
  // The bell: inharmonic partials, the high ones fading first.
  const float t0 = 0.12f, f0 = 1320.0f;
  const std::array<float, 5> ratio{1.0f, 2.01f, 2.76f, 4.07f, 5.40f};
  const std::array<float, 5> amp{1.0f, 0.25f, 0.4f, 0.15f, 0.12f};
  const std::array<float, 5> tau{1.0f, 0.45f, 0.35f, 0.2f, 0.12f};
  for (size_t k = 0; k < ratio.size(); ++k) addPartial(x, t0, f0 * ratio[k], amp[k] * 0.5f, tau[k], 0.0015f);
  // 1324 Hz against the 1320 Hz fundamental beats about four times a second.
  addPartial(x, t0, f0 * 1.003f, 0.15f, 0.9f, 0.0015f);  // slow beat for shimmer
  hp.highpass(2000.0f);
  // The strike: 10 ms of bright noise placed exactly where the bell partials begin.
  for (int i = samples(t0); i < samples(t0 + 0.01f); ++i) {
    const float t = static_cast<float>(i - samples(t0)) / kFs;
    x[i] += hp.process(rng.noise()) * ad(t, 0.0003f, 0.003f) * 0.3f;
  }
  finishOneShot(x, 0.7f, 0.2f);
  return x;
}

std::vector<float> makeBearTrapSnap() {
  Rng rng(707);
  std::vector<float> x(samples(0.45f), 0.0f);
  Biquad hp, lp;
  hp.highpass(2500.0f);
  lp.lowpass(600.0f);
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    const float w = rng.noise();
    ph += kTwoPi * (70.0f + 25.0f * std::exp(-t / 0.02f)) / kFs;
    x[i] += hp.process(w) * ad(t, 0.0002f, 0.004f) * 0.9f + std::sin(ph) * ad(t, 0.001f, 0.05f) * 0.7f +
            lp.process(w) * ad(t, 0.0005f, 0.02f) * 0.6f;
  }
  // The frequencies are not multiples of one another, which makes the ring metallic instead of
  // musical. Higher ones are weaker and fade sooner.
  const std::array<float, 4> f{780.0f, 1310.0f, 2190.0f, 3470.0f};
  const std::array<float, 4> a{0.5f, 0.4f, 0.3f, 0.2f};
  const std::array<float, 4> tau{0.18f, 0.12f, 0.08f, 0.05f};
  for (size_t k = 0; k < f.size(); ++k) addPartial(x, 0.002f, f[k], a[k] * 0.6f, tau[k]);
  for (int g = 0; g < 5; ++g)  // the chain rattling after
    addGrain(x, rng, rng.range(0.03f, 0.15f), 0.01f, rng.range(2500.0f, 4000.0f), 2.0f, 0.15f, 0.004f);
  finishOneShot(x, 0.8f, 0.08f);
  return x;
}

std::vector<float> makeCannonBoom() {
  Rng rng(808);
  std::vector<float> x(samples(1.4f), 0.0f);
  Biquad body, tail;
  tail.lowpass(200.0f);
  BrownNoise brown;
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // The cutoff drops from 4180 Hz with a time constant of 0.08 s, against 0.25 s in
    // makeExplosion(), so the blast turns dull much sooner.
    if ((i & 15) == 0) body.lowpass(180.0f + 4000.0f * std::exp(-t / 0.08f), 0.8f);
    ph += kTwoPi * (40.0f + 70.0f * std::exp(-t / 0.06f)) / kFs;
    x[i] = std::sin(ph) * ad(t, 0.002f, 0.22f) * 1.0f +
           body.process(rng.noise()) * ad(t, 0.002f, 0.3f) * 1.2f +
           tail.process(brown.next(rng)) * ad(t, 0.02f, 0.6f) * 1.0f;
  }
  // The strongest drive of the one-shots: 0.5 comes out near 0.79, which thickens the decay as
  // well as the peak.
  softClip(x, 2.0f);
  finishOneShot(x, 0.85f, 0.25f);
  return x;
}

std::vector<float> makeSplat() {
  Rng rng(909);
  std::vector<float> x(samples(0.5f), 0.0f);
  Biquad lp;
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // The q of 1.5 puts a resonance at the cutoff, so the falling filter is heard as a wet sweep.
    if ((i & 15) == 0) lp.lowpass(300.0f + 2500.0f * std::exp(-t / 0.05f), 1.5f);
    ph += kTwoPi * (90.0f + 260.0f * std::exp(-t / 0.04f)) / kFs;
    x[i] = lp.process(rng.noise()) * ad(t, 0.002f, 0.09f) * 1.0f + std::sin(ph) * ad(t, 0.001f, 0.08f) * 0.7f;
  }
  for (int d = 0; d < 5; ++d) {  // droplets
    // Droplets are added after the main loop because that loop assigns its samples and would erase
    // them.
    const int start = samples(rng.range(0.08f, 0.35f));
    float dph = 0;
    for (int i = 0; i < samples(0.05f) && start + i < static_cast<int>(x.size()); ++i) {
      const float t = static_cast<float>(i) / kFs;
      // Each droplet chirps upwards, from 500 Hz to 1100 Hz in 25 ms, and then holds its pitch.
      dph += kTwoPi * (500.0f + 600.0f * std::min(1.0f, t / 0.025f)) / kFs;
      x[start + i] += std::sin(dph) * ad(t, 0.001f, 0.015f) * 0.2f;
    }
  }
  finishOneShot(x, 0.75f, 0.05f);
  return x;
}

std::vector<float> makeJelly() {
  Rng rng(1010);
  std::vector<float> x(samples(0.7f), 0.0f);
  Biquad lp, squelch;
  lp.lowpass(1200.0f);
  squelch.lowpass(700.0f);
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // The pitch swings around 160 Hz nine times a second. The swing starts near ±60 Hz and dies
    // away with a time constant of 0.25 s, so the tone settles.
    ph += kTwoPi * (160.0f + 60.0f * std::sin(kTwoPi * 9.0f * t) * std::exp(-t / 0.25f)) / kFs;
    const float v = (std::sin(ph) + 0.3f * std::sin(2 * ph)) * ad(t, 0.005f, 0.22f);
    x[i] = lp.process(v) + squelch.process(rng.noise()) * ad(t, 0.002f, 0.05f) * 0.8f;
  }
  finishOneShot(x, 0.7f, 0.08f);
  return x;
}

std::vector<float> makeGlassShatter() {
  Rng rng(1111);
  std::vector<float> x(samples(1.3f), 0.0f);
  Biquad hp, lp, bp;
  hp.highpass(1800.0f);
  lp.lowpass(9000.0f);
  bp.bandpass(4000.0f, 1.0f);
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    const float w = rng.noise();
    x[i] = lp.process(hp.process(w)) * ad(t, 0.0003f, 0.03f) * 0.9f +
           bp.process(w) * ad(t, 0.001f, 0.12f) * 0.6f;
  }
  for (int k = 0; k < 45; ++k) {  // shards landing: dense at first, then a few stragglers
    const float u = rng.uniform();
    // Squaring the draw puts half of the shards before 0.235 s. t0 stays below 0.91, so the
    // amplitude factor 1 - t0 remains positive.
    const float t0 = 0.01f + 0.9f * u * u;
    const float f = rng.range(1800.0f, 5000.0f);
    const float tau = rng.range(0.02f, 0.09f);
    const float a = 0.3f * (1.0f - t0) * rng.range(0.4f, 1.0f);
    addPartial(x, t0, f, a, tau, 0.0004f);
    // A second partial at an uneven ratio makes each shard sound like glass. It reaches at most
    // 11.6 kHz, below half the sample rate, and the final low-pass tames it.
    addPartial(x, t0, f * 2.32f, a * 0.4f, tau * 0.6f, 0.0004f);
  }
  Biquad soft;
  soft.lowpass(7000.0f);
  for (float& v : x) v = soft.process(v);
  finishOneShot(x, 0.75f, 0.15f);
  return x;
}

std::vector<float> makeThud() {
  Rng rng(1212);
  std::vector<float> x(samples(0.35f), 0.0f);
  Biquad lp;
  lp.lowpass(500.0f);
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // Falls from 125 Hz to 55 Hz, most of it in the first 30 ms, which gives the impact its
    // weight.
    ph += kTwoPi * (55.0f + 70.0f * std::exp(-t / 0.03f)) / kFs;
    x[i] =
        std::sin(ph) * ad(t, 0.001f, 0.08f) * 0.9f + lp.process(rng.noise()) * ad(t, 0.0005f, 0.03f) * 1.0f;
  }
  finishOneShot(x, 0.8f, 0.05f);
  return x;
}

std::vector<float> makePop() {
  Rng rng(1313);
  std::vector<float> x(samples(0.15f), 0.0f);
  Biquad hp;
  hp.highpass(1000.0f);
  float ph = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = static_cast<float>(i) / kFs;
    // This glide goes up, from 350 Hz towards 1250 Hz; after 15 ms it is at about 919 Hz.
    ph += kTwoPi * (350.0f + 900.0f * (1.0f - std::exp(-t / 0.015f))) / kFs;
    x[i] = std::sin(ph) * ad(t, 0.0005f, 0.025f) * 0.8f +
           hp.process(rng.noise()) * ad(t, 0.0002f, 0.002f) * 0.2f;
  }
  finishOneShot(x, 0.6f, 0.03f);
  return x;
}

std::vector<float> makeWin() {
  std::vector<float> x(samples(1.2f), 0.0f);
  const std::array<float, 4> notes{523.25f, 659.25f, 783.99f, 1046.5f};  // C E G C
  // Notes enter 90 ms apart and ring on over each other, the last from 0.27 s with a longer decay.
  // The overtones at two and three times the pitch fade faster, so each note mellows.
  for (size_t k = 0; k < notes.size(); ++k) {
    const float t0 = 0.09f * static_cast<float>(k);
    const float tau = k + 1 == notes.size() ? 0.6f : 0.35f;
    addPartial(x, t0, notes[k], 0.5f, tau, 0.004f);
    addPartial(x, t0, notes[k] * 2.0f, 0.12f, tau * 0.6f, 0.004f);
    addPartial(x, t0, notes[k] * 3.0f, 0.04f, tau * 0.4f, 0.004f);
  }
  finishOneShot(x, 0.6f, 0.15f);
  return x;
}

// ---- loops -----------------------------------------------------------------

std::vector<float> makeSawWhirr() {
  LoopBuilder b(1.0f, 0.08f);
  Biquad lp;
  lp.lowpass(2500.0f);
  b.addTonal([&](float t) {
    // 150 Hz and 151 Hz drift through each other exactly once per second, which is the loop
    // length. The low-pass below keeps state, and addTonal() brings that into step with the loop.
    const float v = softSaw(kTwoPi * 150.0f * t, 150.0f) + softSaw(kTwoPi * 151.0f * t, 151.0f);
    // Teeth whine with a 3 Hz wobble (integer rates keep the loop seamless).
    const float whine = std::sin(kTwoPi * 2400.0f * t + 2.0f * std::sin(kTwoPi * 3.0f * t));
    return lp.process(v * 0.35f) + whine * 0.05f;
  });
  Rng rng(2001);
  Biquad bp;
  bp.bandpass(3500.0f, 2.0f);
  b.addNoisy([&](float t) {
    // The noise swells between half and full level 25 times a second. Because the rate is whole,
    // the samples folded back are at the same point of the swell as those they blend with.
    return bp.process(rng.noise()) * 0.3f * (0.75f + 0.25f * std::sin(kTwoPi * 25.0f * t));
  });
  return b.finish(0.5f);
}

std::vector<float> makeFanHum() {
  LoopBuilder b(1.0f, 0.1f);
  b.addTonal([](float t) {
    return std::sin(kTwoPi * 100.0f * t) * 0.25f + std::sin(kTwoPi * 200.0f * t) * 0.12f +
           std::sin(kTwoPi * 300.0f * t) * 0.05f;
  });
  Rng rng(2002);
  Biquad lp, air1, air2;
  lp.lowpass(900.0f);
  air1.highpass(2000.0f);
  air2.lowpass(5000.0f);
  b.addNoisy([&](float t) {
    // Only the positive half of the sine counts, so each pass is a bump from 0.55 to full gain
    // followed by an even stretch.
    const float blade = std::max(0.0f, std::sin(kTwoPi * 14.0f * t));  // 14 blade passes a second
    const float w = rng.noise();
    return lp.process(w) * (0.55f + 0.45f * blade * blade) * 0.9f + air2.process(air1.process(w)) * 0.05f;
  });
  return b.finish(0.45f);
}

std::vector<float> makeLaserHum() {
  LoopBuilder b(1.0f, 0.05f);
  b.addTonal([](float t) {
    const float vib = 0.5f * std::sin(kTwoPi * 6.0f * t);  // ±3 Hz at 6 Hz
    // The octave gets twice the phase swing, so it stays locked to the fundamental through the
    // vibrato.
    const float v = std::sin(kTwoPi * 220.0f * t + vib) + 0.35f * std::sin(kTwoPi * 440.0f * t + 2 * vib) +
                    0.15f * std::sin(kTwoPi * 660.0f * t) +
                    0.06f * (0.5f + 0.5f * std::sin(kTwoPi * 3.0f * t)) * std::sin(kTwoPi * 1760.0f * t);
    return v * (1.0f + 0.1f * std::sin(kTwoPi * 6.0f * t));
  });
  Rng rng(2003);
  Biquad bp;
  // A q of 8 leaves a band about 220 Hz wide, so the noise whistles around the 1760 Hz partial.
  bp.bandpass(1760.0f, 8.0f);
  b.addNoisy([&](float) { return bp.process(rng.noise()) * 0.1f; });
  return b.finish(0.4f);
}

std::vector<float> makeFireCrackle() {
  LoopBuilder b(2.0f, 0.1f);
  Rng rng(2004);
  Biquad roar, hiss;
  roar.lowpass(400.0f);
  hiss.bandpass(1200.0f, 0.6f);
  BrownNoise brown;
  b.addNoisy([&](float) { return roar.process(brown.next(rng)) * 1.2f + hiss.process(rng.noise()) * 0.06f; });
  // Crackles and the odd deeper pop, about 18 a second.
  std::vector<float> crackles(b.noisy.size(), 0.0f);
  // Sized like the noisy layer, crossfade included, so crackles near the end are folded back with
  // the rest.
  float t = 0;
  const float total = static_cast<float>(crackles.size()) / kFs;
  while (true) {
    // Exponential gaps make the crackles independent of each other: a draw of 0.5 waits 38.5 ms.
    // The floor inside the logarithm limits a gap to about 0.77 s.
    t += -std::log(std::max(1e-6f, 1.0f - rng.uniform())) / 18.0f;
    if (t >= total) break;
    // Four in five are bright snaps of 1 to 4 ms; the others are longer and lower.
    if (rng.uniform() < 0.8f)
      addGrain(crackles, rng, t, rng.range(0.001f, 0.004f), rng.range(2000.0f, 5000.0f), 1.0f,
               rng.range(0.2f, 0.9f), rng.range(0.0008f, 0.003f));
    else
      addGrain(crackles, rng, t, 0.008f, rng.range(600.0f, 1200.0f), 1.0f, rng.range(0.3f, 0.7f), 0.004f);
  }
  // Goes straight into the builder's buffer, so it has to happen before finish() folds and scales
  // it.
  for (size_t i = 0; i < crackles.size(); ++i) b.noisy[i] += crackles[i] * 0.5f;
  return b.finish(0.5f);
}

std::vector<float> makeMagnetHum() {
  LoopBuilder b(1.0f, 0.1f);
  b.addTonal([](float t) {
    // 60 Hz and 61 Hz beat once a second, just once per loop, so the swell also meets itself at
    // the seam.
    return std::sin(kTwoPi * 60.0f * t) * 0.3f + std::sin(kTwoPi * 61.0f * t) * 0.2f +  // slow beat
           std::sin(kTwoPi * 120.0f * t) * 0.25f + std::sin(kTwoPi * 180.0f * t) * 0.12f +
           std::sin(kTwoPi * 240.0f * t) * 0.05f;
  });
  Rng rng(2005);
  Biquad lp;
  lp.lowpass(300.0f);
  b.addNoisy([&](float) { return lp.process(rng.noise()) * 0.1f; });
  return b.finish(0.4f);
}

std::vector<float> makeElectricBuzz() {
  LoopBuilder b(1.0f, 0.05f);
  Biquad bp;
  bp.bandpass(900.0f, 0.8f);
  b.addTonal([&](float t) {
    const float v = softSaw(kTwoPi * 120.0f * t, 120.0f) + 0.4f * softSaw(kTwoPi * 240.0f * t, 240.0f);
    // Filtered for a nasal tone, then swelling between 0.6 and full level at a whole 7 Hz.
    return bp.process(v) * 1.2f * (0.8f + 0.2f * std::sin(kTwoPi * 7.0f * t));
  });
  Rng rng(2006);
  Biquad crackle;
  crackle.bandpass(3000.0f, 1.0f);
  float gate = 0, target = 0;
  int hold = 0;
  b.addNoisy([&](float) {
    // hold starts at 0, so the first sample already decides. Each decision lasts 1102 samples, and
    // about one in four starts an arc.
    if (--hold <= 0) {  // random arcs, ~40 decisions a second
      hold = kSampleRate / 40;
      target = rng.uniform() < 0.25f ? rng.range(0.5f, 1.0f) : 0.0f;
    }
    // Moves 1% of the remaining way per sample, a time constant of roughly 2.3 ms, so arcs open
    // and close without a click.
    gate += (target - gate) * 0.01f;
    return crackle.process(rng.noise()) * gate * 0.5f;
  });
  return b.finish(0.45f);
}

}  // namespace

// The names are matched exactly and must agree with kBuiltinClips: a clip added there needs a
// branch here. An unknown name gives an empty vector.
std::vector<float> synthesizeClip(std::string_view name) {
  if (name == "break") return makeBreak();
  if (name == "sawWhirr") return makeSawWhirr();
  if (name == "explosion") return makeExplosion();
  if (name == "zap") return makeZap();
  if (name == "click") return makeClick();
  if (name == "whoosh") return makeWhoosh();
  if (name == "toasterDing") return makeToasterDing();
  if (name == "fanHum") return makeFanHum();
  if (name == "bearTrapSnap") return makeBearTrapSnap();
  if (name == "cannonBoom") return makeCannonBoom();
  if (name == "laserHum") return makeLaserHum();
  if (name == "splat") return makeSplat();
  if (name == "jelly") return makeJelly();
  if (name == "glassShatter") return makeGlassShatter();
  if (name == "fireCrackle") return makeFireCrackle();
  if (name == "magnetHum") return makeMagnetHum();
  if (name == "electricBuzz") return makeElectricBuzz();
  if (name == "thud") return makeThud();
  if (name == "pop") return makePop();
  if (name == "win") return makeWin();
  return {};
}

}  // namespace rf::audio
