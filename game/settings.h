#pragma once
// Settings: the settings window's sound and vibration switches. When the window is first
// created it applies the stored switches (sound off mutes everything) and, on a first
// run, stores vibration on. The two toggles flip and store them.
//
// A stored value other than 0 reads as on here (the next toggle turns it off); the win
// vibration itself tests for exactly 1.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {
class Text;
}

class Settings : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> offSoundBar;       // shown while sound is off
  rf::Ref<rf::GameObject> offVibrationsBar;  // shown while vibration is off
  rf::Ref<rf::Text> soundText;               // "Sound: ON" / "Sound: OFF"
  rf::Ref<rf::Text> vibrationsText;          // "Vibration: ON" / "Vibration: OFF"

  void awake() override;
  void SoundONOFF();
  void VibrationONOFF();
  void ShowConcent();

  static void reflect(rf::TypeBuilder<Settings>& t);

 private:
  void showSound(bool on);
  void showVibration(bool on);
};
