#pragma once
// Haptics: the phone's default vibration (a short buzz when a level is won).
//
// The game calls Haptics::current().vibrate(). The desktop form rumbles the first game
// controller that can rumble; with none it writes a debug log line, so the call is never
// an error. Tests install a RecordingHaptics. Main thread only.
#include <memory>

namespace rf {

class Haptics {
 public:
  virtual ~Haptics() = default;
  // The default vibration: about a quarter of a second at full strength.
  virtual void vibrate() = 0;
  // Finds the device now, so the first vibration (the win frame) does not pay for the
  // search. Optional: vibrate() looks on its own when this was never called.
  virtual void prepare() {}

  // The installed service; the desktop form when none was installed.
  static Haptics& current();
  // Installs a service (not owned; must outlive its use). nullptr = the desktop form.
  static void setCurrent(Haptics* h);
};

// SDL rumble, opened by prepare() or else on the first vibration. The search starts
// SDL's controller subsystem (a device scan of a millisecond or more).
class DesktopHaptics final : public Haptics {
 public:
  DesktopHaptics();
  ~DesktopHaptics() override;
  void vibrate() override;
  void prepare() override;
  // Vibrations that reached a device (the rest went to the log).
  int rumbled() const { return rumbled_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int rumbled_ = 0;
};

// Test double: counts calls.
class RecordingHaptics final : public Haptics {
 public:
  void vibrate() override { ++vibrations; }
  void prepare() override { ++preparations; }
  int vibrations = 0;
  int preparations = 0;
};

}  // namespace rf
