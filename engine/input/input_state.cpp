/*
 * Turns presses, moves and releases into held flags and per-frame edges. beginFrame() must run
 * before the frame's sources write, since it wipes the old edges and compacts the touch list.
 * Touches keep their own records, and the primary finger is also passed on to the button and
 * pointer methods, so mouse-style code sees it as button 0.
 */
#include "engine/input/input_state.h"

#include <algorithm>

namespace rf {

void InputState::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  keyDown_.reset();
  keyUp_.reset();

  int kept = 0;
  for (int i = 0; i < touchCount_; ++i) {
    Touch t = touches_[i];
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
    // Compacts in place: kept never passes i, so no unread touch is overwritten. touchFramePos_
    // must move to the same slot, or later deltas would use another finger's start.
    touches_[kept] = t;
    touchFramePos_[kept] = t.position;
    ++kept;
  }
  touchCount_ = kept;
}

void InputState::pressButton(int button, glm::vec2 positionPx) {
  if (button < 0 || button >= kButtonCount) return;
  // The position is taken even when the press makes no new edge.
  pointer_ = positionPx;
  if (held_[button]) return;  // a second source pressing the same button: no new edge
  held_[button] = true;
  down_[button] = true;
}

void InputState::releaseButton(int button, glm::vec2 positionPx) {
  if (button < 0 || button >= kButtonCount) return;
  pointer_ = positionPx;
  if (!held_[button]) return;
  held_[button] = false;
  up_[button] = true;
}

void InputState::movePointer(glm::vec2 positionPx) { pointer_ = positionPx; }

int InputState::findTouch(int64_t fingerId) const {
  for (int i = 0; i < touchCount_; ++i) {
    // Ended touches stay listed until the next beginFrame(), so a finger id that comes back in the
    // same frame must get a new entry.
    if (touches_[i].fingerId == fingerId && touches_[i].phase != TouchPhase::Ended &&
        touches_[i].phase != TouchPhase::Canceled)
      return i;
  }
  return -1;
}

void InputState::touchBegan(int64_t fingerId, glm::vec2 positionPx) {
  // A second begin for a finger already down counts as a move.
  if (findTouch(fingerId) >= 0) {
    touchMoved(fingerId, positionPx);
    return;
  }
  // Touches that ended this frame still fill slots and count towards the limit.
  if (touchCount_ >= kMaxTouches) return;
  Touch& t = touches_[touchCount_];
  t.fingerId = fingerId;
  t.position = positionPx;
  t.deltaPosition = glm::vec2(0.0f);
  t.phase = TouchPhase::Began;
  touchFramePos_[touchCount_] = positionPx;
  ++touchCount_;
  if (!hasPrimary_) {
    hasPrimary_ = true;
    primaryFinger_ = fingerId;
    pressButton(0, positionPx);
  }
}

void InputState::touchMoved(int64_t fingerId, glm::vec2 positionPx) {
  int i = findTouch(fingerId);
  if (i < 0) return;
  Touch& t = touches_[i];
  t.position = positionPx;
  // Measured from the frame start, not the last move: from x = 100, moves to 110 and then 125 give
  // 25.
  t.deltaPosition = positionPx - touchFramePos_[i];
  // Began is kept, so a touch that starts and moves within one frame still reads as new.
  if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
  if (hasPrimary_ && primaryFinger_ == fingerId) movePointer(positionPx);
}

void InputState::touchEnded(int64_t fingerId, glm::vec2 positionPx, bool canceled) {
  int i = findTouch(fingerId);
  if (i < 0) return;
  Touch& t = touches_[i];
  t.position = positionPx;
  t.deltaPosition = positionPx - touchFramePos_[i];
  t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  if (hasPrimary_ && primaryFinger_ == fingerId) {
    hasPrimary_ = false;
    releaseButton(0, positionPx);
  }
}

void InputState::pressKey(Key key) {
  size_t i = index(key);
  // Index 0 is Key::None, where index() also sends out-of-range keys, so neither can be pressed.
  if (i == 0 || keyHeld_.test(i)) return;  // key repeat gives no new edge
  keyHeld_.set(i);
  keyDown_.set(i);
}

void InputState::releaseKey(Key key) {
  size_t i = index(key);
  if (i == 0 || !keyHeld_.test(i)) return;
  keyHeld_.reset(i);
  keyUp_.set(i);
}

void InputState::releaseAll() {
  for (int b = 0; b < kButtonCount; ++b) releaseButton(b, pointer_);
  for (int i = 0; i < touchCount_; ++i) {
    if (touches_[i].phase != TouchPhase::Ended && touches_[i].phase != TouchPhase::Canceled)
      touches_[i].phase = TouchPhase::Canceled;
  }
  hasPrimary_ = false;
  // Must come before the reset, which would lose the keys that need an up edge.
  keyUp_ |= keyHeld_;
  keyHeld_.reset();
}

bool InputState::buttonDown(int button) const {
  return button >= 0 && button < kButtonCount && down_[button];
}
bool InputState::buttonHeld(int button) const {
  return button >= 0 && button < kButtonCount && held_[button];
}
bool InputState::buttonUp(int button) const { return button >= 0 && button < kButtonCount && up_[button]; }

const Touch& InputState::touch(int index) const {
  // Static, so the returned reference outlives the call.
  static const Touch kNone{};
  if (index < 0 || index >= touchCount_) return kNone;
  return touches_[index];
}

void InputState::setScreenSize(int width, int height) {
  // At least 1, so a zero or negative size is not stored.
  screenWidth_ = std::max(width, 1);
  screenHeight_ = std::max(height, 1);
}

}  // namespace rf
