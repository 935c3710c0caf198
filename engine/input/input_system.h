#pragma once
// InputSystem: fills the frame's InputState at the start of every frame.
//
// Sources, in the order they are applied inside beginFrame():
//  1. SDL events (when live and SDL's event queue is up). This system is the program's
//     one event pump: besides input it handles quit (Application::quit), drawable size
//     changes (Screen::setSize) and app pause on focus loss / minimise / background
//     (Engine::setApplicationPaused), and hands every event to the hooks of
//     engine/input/detail/sdl_event_hooks.h.
//  2. Events queued by code or tests (queuePointerDown ...), in call order.
//  3. A scripted pointer track, advanced by the engine's real time since it started (the
//     clock's steps summed from zero, so a track replays alike whenever it starts).
//     While a track plays it owns the pointer: live mouse and touch are ignored (keys are
//     still read).
// Installs its state as the one rf::Input reads, for as long as it lives.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/system.h"
#include "engine/input/input_state.h"
#include "engine/input/key.h"
#include "engine/input/pointer_track.h"

namespace rf {

class InputSystem : public System {
 public:
  InputSystem();
  ~InputSystem() override;

  int order() const override { return -100; }  // before every other system's beginFrame
  void beginFrame() override;

  // Live SDL input on or off (on by default; nothing is read while SDL has no event queue).
  void setLive(bool live) { live_ = live; }
  bool live() const { return live_; }

  // Starts a track; its t = 0 is the engine time at this call, so its first events land
  // in the next frame's input phase. Replaces a playing track; a pointer it held is
  // released at once, with no edge for this frame to read.
  void playTrack(PointerTrack track);
  void stopTrack();
  bool trackPlaying() const { return player_.active(); }
  // True once every event of the current track has been applied.
  bool trackFinished() const { return player_.finished(); }

  // Injected input, applied at the next beginFrame (pixels, origin bottom-left).
  void queuePointerDown(glm::vec2 positionPx, int button = 0);
  void queuePointerMove(glm::vec2 positionPx);
  void queuePointerUp(glm::vec2 positionPx, int button = 0);
  void queueKeyDown(Key key);
  void queueKeyUp(Key key);

  // The window is minimised, hidden or sent to the background (from SDL's events).
  bool windowHidden() const { return minimized_; }

  InputState& state() { return state_; }
  const InputState& state() const { return state_; }

 private:
  struct Queued {
    enum class Kind : uint8_t { Down, Move, Up, KeyDown, KeyUp } kind;
    glm::vec2 pos;
    int button;
    Key key;
  };
  void pumpSdlEvents();

  InputState state_;
  PointerTrackPlayer player_;
  double trackTime_ = 0.0;  // real seconds since the track started
  bool live_ = true;
  bool paused_ = false;
  bool minimized_ = false;
  bool unfocused_ = false;
  std::vector<Queued> queue_;
};

}  // namespace rf
