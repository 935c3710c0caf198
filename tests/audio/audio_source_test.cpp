/*
 * Runs AudioSource components inside a whole Engine on SDL's dummy driver and checks what arrives
 * at the shared AudioMixer. Tests write a source's settings straight into its fields, and a sound
 * already playing takes them up during the next frame, whereas the listener's global volume acts
 * at once. Activating, deactivating and destroying the owning object starts and stops its sound.
 * The last test does the same work by name through the type registry.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace rf {
namespace {

class AudioSources : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Makes the audio types known by name, which the lookups with findType() need.
    registerAudioTypes();
    engine = std::make_unique<Engine>();
    engine->system<AudioSystem>();
    ASSERT_TRUE(engine->system<AudioSystem>().deviceOpen());
  }
  void TearDown() override {
    // The listener's volume is static and outlives the engine, so a test that ended while muted
    // would silence the next one.
    AudioListener::setVolume(1.0f);
    engine.reset();
  }
  // Largest sample the device mixes over ~0.1 s, skipping the buffer in flight.
  static float mixedPeakSoon() {
    AudioMixer& m = AudioMixer::instance();
    auto waitFrames = [&](uint64_t n) {
      // Gives up after 3 s, so that a device that stops mixing cannot hang the run.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (m.mixedFrames() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    m.resetMixedPeak();
    waitFrames(1024);
    // Drops the peak of the buffer that may still carry the old volume. The frame count starts
    // again from zero as well.
    m.resetMixedPeak();
    waitFrames(4096);
    return m.mixedPeak();
  }
  std::unique_ptr<Engine> engine;
};

TEST_F(AudioSources, GlobalVolumeZeroMutesAPlayingSource) {
  auto* go = GameObject::create("saw");
  auto* src = go->addComponent<AudioSource>();
  src->clip = "sawWhirr";
  src->loop = true;
  src->play();
  engine->frame();
  ASSERT_TRUE(src->isPlaying());
  EXPECT_EQ(AudioMixer::instance().deviceVolume(src->voice()), 128);
  EXPECT_GT(mixedPeakSoon(), 0.05f);

  AudioListener::setVolume(0.0f);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  // No frame has run since setVolume(), so the change reached the playing voice directly.
  EXPECT_EQ(AudioMixer::instance().deviceVolume(src->voice()), 0);
  EXPECT_EQ(mixedPeakSoon(), 0.0f);
  src->playOneShot("explosion");  // started while muted: silent too
  engine->frame();
  EXPECT_EQ(mixedPeakSoon(), 0.0f);
  EXPECT_TRUE(src->isPlaying());

  AudioListener::setVolume(1.0f);
  EXPECT_GT(mixedPeakSoon(), 0.05f);
}

TEST_F(AudioSources, PlayOnAwakeFollowsActivation) {
  auto* holder = GameObject::create("sounds");
  // Inactive before the component is added, so that it does not wake until its clip and loop are
  // set. playOnAwake is left alone, so the test also depends on it being on by default.
  holder->setActive(false);
  auto* src = holder->addComponent<AudioSource>();
  src->clip = "fanHum";
  src->loop = true;
  EXPECT_FALSE(src->isPlaying());
  holder->setActive(true);
  EXPECT_TRUE(src->isPlaying());
  holder->setActive(false);
  EXPECT_FALSE(src->isPlaying());
  // Sound starts on this second activation too, so it follows each activation and not just the
  // first.
  holder->setActive(true);
  EXPECT_TRUE(src->isPlaying());
  destroy(holder);
  // Destruction waits for the end of a frame, and the voice has to go with the object.
  engine->frame();
  EXPECT_EQ(AudioMixer::instance().playingVoices(), 0);
}

TEST_F(AudioSources, VolumeAndMuteReachAPlayingSoundByFrameEnd) {
  auto* src = GameObject::create("hum")->addComponent<AudioSource>();
  src->clip = "magnetHum";
  src->loop = true;
  src->play();
  src->playOneShot(AudioClip::find("zap"), 0.5f);
  src->volume = 0.5f;
  // Still at full volume: writing the field does not touch the voice by itself. The frame below
  // brings it to 0.5 * 128 = 64.
  EXPECT_EQ(AudioMixer::instance().deviceVolume(src->voice()), 128);
  engine->frame();
  EXPECT_EQ(AudioMixer::instance().deviceVolume(src->voice()), 64);
  src->mute = true;
  engine->frame();
  EXPECT_EQ(AudioMixer::instance().deviceVolume(src->voice()), 0);
  src->stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSources, SceneFilesCreateThemByName) {
  const TypeInfo* t = findType("AudioSource");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(findType("AudioListener"), nullptr);
  auto* go = GameObject::create("fromFile");
  // Keeps the component asleep while its fields are filled in. Otherwise it could wake before
  // playOnAwake is turned off.
  go->setActive(false);
  auto* c = go->addComponent(*t);
  ASSERT_TRUE(t->field("clip")->set(*c, Value(std::string("toasterDing"))));
  ASSERT_TRUE(t->field("playOnAwake")->set(*c, Value(false)));
  go->setActive(true);
  // The cast holds because the component was made from the type info registered as AudioSource.
  auto* src = static_cast<AudioSource*>(c);
  EXPECT_FALSE(src->isPlaying());
  ASSERT_TRUE(callMethod(*c, "play"));
  EXPECT_TRUE(src->isPlaying());
  ASSERT_TRUE(callMethod(*c, "stop"));
  EXPECT_FALSE(src->isPlaying());

  src->clip = "noSuchClip";
  src->play();  // logged, nothing plays
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
}  // namespace rf
