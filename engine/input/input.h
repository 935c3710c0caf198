#pragma once
// Static-style access to this frame's input, for game code.
//
// Reads the InputState installed by the InputSystem (or a test); before one is
// installed every query reads an empty state. Valid from the frame's input phase until
// the next frame's: edges (down / up) hold for the whole frame, including fixed steps.

#include <glm/vec2.hpp>

#include "engine/input/input_state.h"
#include "engine/input/key.h"

namespace rf {

class Input {
 public:
  // Button 0 is the primary pointer: the left mouse button or the first finger.
  static bool getMouseButtonDown(int button) { return state().buttonDown(button); }
  static bool getMouseButton(int button) { return state().buttonHeld(button); }
  static bool getMouseButtonUp(int button) { return state().buttonUp(button); }
  // Pixels, origin bottom-left, y up.
  static glm::vec2 mousePosition() { return state().pointerPosition(); }

  static int touchCount() { return state().touchCount(); }
  static const Touch& getTouch(int index) { return state().touch(index); }

  static bool getKeyDown(Key key) { return state().keyDown(key); }
  static bool getKey(Key key) { return state().keyHeld(key); }
  static bool getKeyUp(Key key) { return state().keyUp(key); }
  static bool anyKeyDown() { return state().anyKeyDown(); }
  static bool anyKey() { return state().anyKeyHeld(); }

  static const InputState& state();
  // Installs the state the accessors read (not owned; must outlive its use).
  // nullptr goes back to the empty state.
  static void setState(const InputState* state);
};

}  // namespace rf
