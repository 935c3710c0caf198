/*
 * Turns SDL events, one per call, into presses, moves and releases on an InputState. Mouse and
 * finger positions are first brought to one space, pixels with the origin bottom-left, so the
 * state need not know which device they came from. SDL can report one contact both as mouse and as
 * touch; the copy is dropped here, so each contact is applied once.
 */
#include "engine/input/detail/sdl_input.h"

namespace rf::detail {

// The ranges need Key to list letters, digits and function keys in a row, in SDL's order: SDLK_c
// is SDLK_a + 2, so it becomes Key::A + 2.
std::optional<Key> keyFromSdl(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
  // SDL puts keypad 0 after keypad 9, so this range counts from Digit1 and keypad 0 has its own
  // case below.
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_KP_1));
  if (code >= SDLK_F1 && code <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_KP_0:
      return Key::Digit0;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Escape;  // the phone's back button
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    default:
      return std::nullopt;
  }
}

namespace {

// SDL counts left, middle, right; here right comes before middle. Other buttons give -1, which the
// caller passes on as it is.
int buttonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Window coordinates (points, origin top-left) → drawable pixels, origin bottom-left.
// Positions are taken at the centre of the point.
glm::vec2 mouseToPixels(Uint32 windowId, int x, int y, const InputState& state) {
  // Without a usable window the state's screen size stands in, at one pixel per point.
  float winW = static_cast<float>(state.screenWidth());
  float winH = static_cast<float>(state.screenHeight());
  float scaleX = 1.0f, scaleY = 1.0f;
  if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (w > 0 && h > 0) {
      winW = static_cast<float>(w);
      winH = static_cast<float>(h);
      // On a high-density display a 540 x 960 window may have 1080 x 1920 pixels: both scales are
      // 2, and point (0, 0) lands on (1, 1919).
      if (dw > 0 && dh > 0) {
        scaleX = static_cast<float>(dw) / winW;
        scaleY = static_cast<float>(dh) / winH;
      }
    }
  }
  return {(static_cast<float>(x) + 0.5f) * scaleX, (winH - (static_cast<float>(y) + 0.5f)) * scaleY};
}

// SDL gives fingers as fractions of the window from the top left: (0.5, 0.25) on 1080 x 1920
// becomes (540, 1440).
glm::vec2 fingerToPixels(float x, float y, const InputState& state) {
  return {x * static_cast<float>(state.screenWidth()), (1.0f - y) * static_cast<float>(state.screenHeight())};
}

}  // namespace

// True means the event was of a pointer or key kind, even when an option or an unmapped key made
// it do nothing.
bool applySdlEvent(const SDL_Event& e, InputState& state, const SdlInputOptions& options) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // a finger, seen as a touch
      if (!options.pointer) return true;
      const int b = buttonFromSdl(e.button.button);
      const glm::vec2 p = mouseToPixels(e.button.windowID, e.button.x, e.button.y, state);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        state.pressButton(b, p);
      else
        state.releaseButton(b, p);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !options.pointer) return true;
      state.movePointer(mouseToPixels(e.motion.windowID, e.motion.x, e.motion.y, state));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse, seen as a finger
      if (!options.pointer) return true;
      const glm::vec2 p = fingerToPixels(e.tfinger.x, e.tfinger.y, state);
      // The id stays the same from down to up, which ties the three calls to one finger.
      const auto id = static_cast<int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN)
        state.touchBegan(id, p);
      else if (e.type == SDL_FINGERMOTION)
        state.touchMoved(id, p);
      else
        state.touchEnded(id, p);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!options.keyboard) return true;
      const auto key = keyFromSdl(e.key.keysym.sym);
      if (!key) return true;
      if (e.type == SDL_KEYDOWN)
        state.pressKey(*key);
      else
        state.releaseKey(*key);
      return true;
    }
    case SDL_WINDOWEVENT:
      // Runs whatever the options say, and still returns false.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // No release arrives for what was held when focus went: let it go now.
        state.releaseAll();
      }
      return false;
    default:
      return false;
  }
}

}  // namespace rf::detail
