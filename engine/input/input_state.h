#pragma once
// Pointer, touch and keyboard state of one frame.
//
// A source (SDL events, a scripted track, a test) writes into it between two
// beginFrame() calls; game code reads it through rf::Input. Positions are in pixels of
// the drawable, origin bottom-left, y up. Fixed-size storage: nothing allocates.
//
// Edges: a press sets down-this-frame and held; a release clears held and sets
// up-this-frame. Both edges survive until the next beginFrame(), so a press and release
// inside one frame read as down and up in that frame.

#include <array>
#include <bitset>
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/input/key.h"

namespace rf {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int64_t fingerId = 0;
  glm::vec2 position{0.0f};       // pixels, origin bottom-left
  glm::vec2 deltaPosition{0.0f};  // pixels moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  static constexpr int kButtonCount = 3;  // 0 primary (left / first finger), 1 right, 2 middle
  static constexpr int kMaxTouches = 10;

  // Clears this frame's edges, drops touches that ended, marks the rest stationary.
  void beginFrame();

  // Mouse-style pointer. Out-of-range buttons are ignored.
  void pressButton(int button, glm::vec2 positionPx);
  void releaseButton(int button, glm::vec2 positionPx);
  void movePointer(glm::vec2 positionPx);

  // Fingers. The first finger down while no finger is the primary one drives button 0
  // and the pointer position; others only show up as touches. Beyond kMaxTouches
  // fingers are ignored.
  void touchBegan(int64_t fingerId, glm::vec2 positionPx);
  void touchMoved(int64_t fingerId, glm::vec2 positionPx);
  void touchEnded(int64_t fingerId, glm::vec2 positionPx, bool canceled = false);

  void pressKey(Key key);
  void releaseKey(Key key);

  // Focus lost: every held button, key and finger is released this frame.
  void releaseAll();

  bool buttonDown(int button) const;  // went down this frame
  bool buttonHeld(int button) const;  // is down now
  bool buttonUp(int button) const;    // went up this frame
  glm::vec2 pointerPosition() const { return pointer_; }

  // Touches down now plus those that ended this frame, in the order they began.
  int touchCount() const { return touchCount_; }
  const Touch& touch(int index) const;  // index in [0, touchCount())

  bool keyDown(Key key) const { return keyDown_.test(index(key)); }
  bool keyHeld(Key key) const { return keyHeld_.test(index(key)); }
  bool keyUp(Key key) const { return keyUp_.test(index(key)); }
  bool anyKeyDown() const { return keyDown_.any(); }
  bool anyKeyHeld() const { return keyHeld_.any(); }

  // Size of the screen in pixels; scripted tracks scale their normalised points by it.
  void setScreenSize(int width, int height);
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

 private:
  static size_t index(Key key) { return static_cast<size_t>(key) < kKeyCount ? static_cast<size_t>(key) : 0; }
  int findTouch(int64_t fingerId) const;

  std::array<bool, kButtonCount> down_{}, held_{}, up_{};
  glm::vec2 pointer_{0.0f};

  std::array<Touch, kMaxTouches> touches_{};
  std::array<glm::vec2, kMaxTouches> touchFramePos_{};  // position at the frame start
  int touchCount_ = 0;
  int64_t primaryFinger_ = -1;
  bool hasPrimary_ = false;

  std::bitset<kKeyCount> keyDown_, keyHeld_, keyUp_;

  int screenWidth_ = 540;
  int screenHeight_ = 960;
};

}  // namespace rf
