#pragma once
// AudioSystem: opens the sound device when created and closes it when destroyed (the
// dummy driver's stays open: see the destructor);
// puts the built-in clips into the device's format then, so no play has that to do. Without a device (no audio driver) it logs
// once and the run is silent, with sources still timed.
// Once per frame (endFrame) it ends finished voices and passes volume changes of the
// sources on. Created by the runner, or by the first AudioSource that is enabled.

#include <vector>

#include "engine/core/system.h"

namespace rf {

class AudioSource;

class AudioSystem : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;

  int order() const override { return 50; }
  void endFrame() override;

  bool deviceOpen() const;

  // Enabled sources (AudioSource registers itself).
  void add(AudioSource* source);
  void remove(AudioSource* source);

 private:
  std::vector<AudioSource*> sources_;
};

// Registers AudioSource and AudioListener with reflection.
void registerAudioTypes();

}  // namespace rf
