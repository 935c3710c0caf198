/*
 * Plays clips through the one process-wide AudioMixer, first with a device opened on SDL's dummy
 * driver and later with the device closed, and checks how voices are muted, replaced, cut and
 * timed. An open device mixes on its own thread, so the tests poll for its progress with a time
 * limit instead of sleeping for a fixed time. The mixer outlives the tests, so the fixture puts
 * the master volume back to 1 and stops the voices around each of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace rf {
namespace {

// Waits on the device's own (real-time) thread, bounded.
bool waitFor(const std::function<bool()>& done, double seconds = 3.0) {
  // A steady clock, so that a change of the wall clock can neither shorten nor stretch the limit.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so one that came true during the last sleep still
  // counts as success.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment. It has to be set before open(),
    // which picks the driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(mixer.open()) << "the dummy audio driver should always open";
    mixer.setMasterVolume(1.0f);
  }
  // A loop left running would go on sounding in the shared mixer and spoil the next test's peaks.
  void TearDown() override {
    mixer.stopAll();
    mixer.setMasterVolume(1.0f);
  }
  // Peak of what the device mixes over the next few buffers.
  float peakOfNextFrames(uint64_t frames) {
    // Both waits compare mixedFrames() with counts from zero, so they rely on the reset restarting
    // the frame count along with the peak.
    mixer.resetMixedPeak();
    EXPECT_TRUE(waitFor([&] { return mixer.mixedFrames() >= 1024; }));  // a buffer in flight
    // The buffer just waited for may have been mixed before the caller's volume change, so its
    // peak is thrown away.
    mixer.resetMixedPeak();
    EXPECT_TRUE(waitFor([&] { return mixer.mixedFrames() >= frames; }));
    return mixer.mixedPeak();
  }
  AudioMixer& mixer = AudioMixer::instance();
};

TEST_F(Mixer, MasterVolumeZeroMutesAPlayingSource) {
  const VoiceId hum = mixer.play(AudioClip::find("laserHum"), {.volume = 0.8f, .loop = true});
  ASSERT_TRUE(mixer.isPlaying(hum));
  // 0.8 * 128 is 102.4, and the device volume is a whole number.
  EXPECT_EQ(mixer.deviceVolume(hum), 102);  // 0.8 of 128
  EXPECT_GT(peakOfNextFrames(4096), 0.05f) << "the loop should be audible first";

  mixer.setMasterVolume(0.0f);
  EXPECT_EQ(mixer.deviceVolume(hum), 0);
  EXPECT_TRUE(mixer.isPlaying(hum));  // muted, not stopped
  // Compared with exactly 0: a muted voice may not leak even a tiny sample.
  EXPECT_EQ(peakOfNextFrames(4096), 0.0f);

  // A sound started while muted stays muted; unmuting restores both.
  const VoiceId boom = mixer.play(AudioClip::find("cannonBoom"), {.volume = 0.5f});
  EXPECT_EQ(mixer.deviceVolume(boom), 0);
  EXPECT_EQ(peakOfNextFrames(4096), 0.0f);
  mixer.setMasterVolume(1.0f);
  EXPECT_EQ(mixer.deviceVolume(hum), 102);
  // 0.5 * 128: the voice kept its own volume although it began under a master volume of 0. The
  // boom has to outlast the 4096 frames mixed above, or its id would give -1.
  EXPECT_EQ(mixer.deviceVolume(boom), 64);
  EXPECT_GT(peakOfNextFrames(4096), 0.05f);
}

TEST_F(Mixer, OneShotEndsAndItsIdGoesStale) {
  const VoiceId click = mixer.play(AudioClip::find("click"));
  ASSERT_TRUE(mixer.isPlaying(click));
  ASSERT_TRUE(waitFor([&] { return !mixer.isPlaying(click); }));
  mixer.update(0.0f);

  // The slot is reused; the old id must not reach the new sound.
  const VoiceId hum = mixer.play(AudioClip::find("fanHum"), {.loop = true});
  ASSERT_TRUE(mixer.isPlaying(hum));
  // Both calls use the stale id. Had they reached the reused slot, the hum would have stopped or
  // its volume of 128 would have dropped to 0.
  mixer.stop(click);
  mixer.setVolume(click, 0.0f);
  EXPECT_TRUE(mixer.isPlaying(hum));
  EXPECT_EQ(mixer.deviceVolume(hum), 128);
  // -1 is the answer for an id that no longer names a voice.
  EXPECT_EQ(mixer.deviceVolume(click), -1);
  mixer.stop(hum);
  EXPECT_FALSE(mixer.isPlaying(hum));
}

TEST_F(Mixer, FullMixerCutsTheOldestOneShotNeverALoop) {
  std::vector<VoiceId> ids;
  // Loops take all slots but one, so the first explosion gets the last free slot and the second
  // has to cut something.
  for (int i = 0; i < AudioMixer::kVoiceCount - 1; ++i)
    ids.push_back(mixer.play(AudioClip::find("magnetHum"), {.loop = true}));
  const VoiceId first = mixer.play(AudioClip::find("explosion"));
  const VoiceId second = mixer.play(AudioClip::find("explosion"));  // takes the one-shot's slot
  EXPECT_TRUE(second.valid());
  EXPECT_FALSE(mixer.isPlaying(first));
  for (VoiceId id : ids) EXPECT_TRUE(mixer.isPlaying(id));
  mixer.stop(second);
  // The slot freed by the stop goes to one more loop, so there is no one-shot left to cut.
  mixer.play(AudioClip::find("fanHum"), {.loop = true});
  EXPECT_FALSE(mixer.play(AudioClip::find("zap")).valid());  // only loops left
  EXPECT_FALSE(mixer.play(AudioClip()).valid());
}

TEST_F(Mixer, PitchChangesLengthOnTheDevice) {
  const VoiceId fast = mixer.play(AudioClip::find("whoosh"), {.pitch = 4.0f});  // 0.7 s → 0.175 s
  const VoiceId slow = mixer.play(AudioClip::find("whoosh"), {.pitch = 1.0f});
  // The slow voice has about half a second left when the fast one ends, so noticing the end a few
  // milliseconds late does no harm.
  ASSERT_TRUE(waitFor([&] { return !mixer.isPlaying(fast); }));
  EXPECT_TRUE(mixer.isPlaying(slow));
}

// Without a device voices are still timed, so game logic reads the same.
TEST(MixerSilent, VoicesEndAfterTheirLength) {
  AudioMixer& mixer = AudioMixer::instance();
  // Earlier tests may have left the shared mixer open.
  mixer.close();
  const AudioClip click = AudioClip::find("click");  // 0.06 s
  const VoiceId one = mixer.play(click);
  const VoiceId loop = mixer.play(AudioClip::find("fanHum"), {.loop = true});
  // The voice counts as playing, yet has no device channel to read a volume from.
  EXPECT_EQ(mixer.deviceVolume(one), -1);
  mixer.update(0.05f);
  EXPECT_TRUE(mixer.isPlaying(one));
  // 0.05 + 0.02 = 0.07 s, now past the clip's 0.06 s. Without a device, update() is what moves the
  // voices on.
  mixer.update(0.02f);
  EXPECT_FALSE(mixer.isPlaying(one));
  mixer.update(100.0f);
  EXPECT_TRUE(mixer.isPlaying(loop));
  mixer.stopAll();
  EXPECT_FALSE(mixer.isPlaying(loop));
}

TEST(AudioClipTable, FindCreateAndLength) {
  EXPECT_FALSE(AudioClip::find("nope").valid());
  const AudioClip ding = AudioClip::find("toasterDing");
  ASSERT_TRUE(ding.valid());
  EXPECT_EQ(AudioClip::find("toasterDing"), ding);
  EXPECT_NEAR(ding.length(), 1.8f, 0.01f);
  EXPECT_TRUE(AudioClip::find("sawWhirr").loopable());
  const AudioClip mine = AudioClip::create("testTone", std::vector<float>(441, 0.1f), false);
  // 441 samples in 0.01 s means 44,100 samples a second.
  EXPECT_NEAR(mine.length(), 0.01f, 1e-6f);
  EXPECT_FALSE(AudioClip::create("testTone", {0.0f}, false).valid());  // name taken
  EXPECT_EQ(AudioClip().name(), "");
}

}  // namespace
}  // namespace rf
