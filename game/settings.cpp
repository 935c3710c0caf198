/*
 * Applies the stored sound and vibration switches to the window and flips them on request. awake()
 * acts only on a stored 0, so with a switch on the window keeps its authored look. The toggles
 * store the new value first and then pass it to a show method, which updates the bar and label,
 * and for sound the listener volume too.
 */
#include "game/settings.h"

#include "engine/platform/ad_mediation.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/io/prefs.h"
#include "engine/ui/text.h"

namespace {
constexpr const char* kSound = "isSoundEnabled";
constexpr const char* kHaptic = "isHapticEnabled";
}  // namespace

void Settings::awake() {
  // hasKey() tells a missing key from a stored 0; a missing one counts as on.
  if (rf::Prefs::hasKey(kSound) && rf::Prefs::getInt(kSound) == 0) {
    rf::Prefs::setInt(kSound, 0);
    showSound(false);
  }
  if (rf::Prefs::hasKey(kHaptic) && rf::Prefs::getInt(kHaptic) == 0) {
    rf::Prefs::setInt(kHaptic, 0);
    showVibration(false);
  }
  if (!rf::Prefs::hasKey(kHaptic)) rf::Prefs::setInt(kHaptic, 1);
}

void Settings::SoundONOFF() {
  // The default of 1 makes a first press with nothing stored switch the sound off: 1 == 0 is
  // false, so 0 is stored.
  const bool turnOn = rf::Prefs::getInt(kSound, 1) == 0;
  rf::Prefs::setInt(kSound, turnOn ? 1 : 0);
  showSound(turnOn);
}

void Settings::VibrationONOFF() {
  const bool turnOn = rf::Prefs::getInt(kHaptic, 1) == 0;
  rf::Prefs::setInt(kHaptic, turnOn ? 1 : 0);
  showVibration(turnOn);
}

void Settings::ShowConcent() { rf::AdMediation::current().showMediationDebugger(); }

void Settings::showSound(bool on) {
  rf::AudioListener::setVolume(on ? 1.0f : 0.0f);
  if (offSoundBar) offSoundBar->setActive(!on);
  if (soundText) soundText->setText(on ? "Sound: ON" : "Sound: OFF");
}

void Settings::showVibration(bool on) {
  if (offVibrationsBar) offVibrationsBar->setActive(!on);
  if (vibrationsText) vibrationsText->setText(on ? "Vibration: ON" : "Vibration: OFF");
}

void Settings::reflect(rf::TypeBuilder<Settings>& t) {
  t.field("offSoundBar", &Settings::offSoundBar)
      .field("offVibrationsBar", &Settings::offVibrationsBar)
      .field("soundText", &Settings::soundText)
      .field("vibrationsText", &Settings::vibrationsText)
      .method("SoundONOFF", &Settings::SoundONOFF)
      .method("VibrationONOFF", &Settings::VibrationONOFF)
      .method("ShowConcent", &Settings::ShowConcent);
}
