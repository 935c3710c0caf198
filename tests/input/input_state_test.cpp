/*
 * Checks how SDL events become the mouse, touch and key state that game code reads through Input.
 * Each test builds raw events by hand and feeds them to the translator, which writes into an
 * InputState that the fixture has installed behind the static Input calls; SDL itself is never
 * initialised. A frame begins with beginFrame, which clears the pressed and released edges but
 * keeps what is held, so it must come before the events of that frame.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/detail/sdl_input.h"
#include "engine/input/input.h"
#include "engine/input/input_state.h"

namespace rf {
namespace {

// The default device 0 stands for a real mouse. Tests pass SDL_TOUCH_MOUSEID to make the copy that
// SDL derives from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Finger positions are fractions of the window from 0 to 1, measured from the top left, unlike the
// pixel positions of the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class SdlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sides differ, so swapped axes or a wrong flip would show in the expected numbers.
    state.setScreenSize(100, 200);
    Input::setState(&state);
  }
  // Input keeps a pointer to the fixture's state, which is about to be destroyed, so it must be
  // cleared here.
  void TearDown() override { Input::setState(nullptr); }
  void feed(const SDL_Event& e) { detail::applySdlEvent(e, state); }
  InputState state;
};

TEST_F(SdlInput, MouseIsBottomLeftPixels) {
  state.beginFrame();
  feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getMouseButton(0));
  // A mouse position is the centre of its pixel: column 10 gives 10.5, and row 0 gives 200 - 0.5 =
  // 199.5.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 10.5f);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 199.5f);  // top row of a 200-high screen
  state.beginFrame();
  EXPECT_FALSE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getMouseButton(0));
  feed(mouseButton(SDL_MOUSEBUTTONUP, 20, 199));
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 0.5f);
}

// SDL sends a mouse copy of every touch; the finger must count once.
TEST_F(SdlInput, TouchWithSyntheticMouseCountsOnce) {
  state.beginFrame();
  feed(finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
  feed(mouseButton(SDL_MOUSEBUTTONDOWN, 25, 50, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 1);
  // The finger gives 0.25 * 100 = 25 and (1 - 0.25) * 200 = 150. The mouse copy would have given
  // 25.5, so the exact 25 shows that it was dropped.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 25.0f);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 150.0f);

  // A second finger is a touch, not the pointer.
  state.beginFrame();
  feed(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  feed(finger(SDL_FINGERMOTION, 8, 0.8f, 0.9f));
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_FALSE(Input::getMouseButtonDown(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 25.0f);

  // The synthetic mouse-up is ignored; the real finger-up releases the pointer.
  state.beginFrame();
  feed(mouseButton(SDL_MOUSEBUTTONUP, 50, 50, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(Input::getMouseButtonUp(0));
  feed(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
  // From 0.25 to 0.5 of a width of 100 is 25 pixels.
  EXPECT_FLOAT_EQ(Input::getTouch(0).deltaPosition.x, 25.0f);
  feed(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 2);  // ended touches stay for the frame they end in
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);

  state.beginFrame();
  EXPECT_EQ(Input::touchCount(), 1);
  // Once the ended touch is dropped, finger 8 moves up to index 0, so a finger has to be followed
  // by its id and not by its index.
  EXPECT_EQ(Input::getTouch(0).fingerId, 8);
  EXPECT_FALSE(Input::getMouseButton(0));  // finger 8 was not promoted
}

TEST_F(SdlInput, MouseSeenAsFingerIsIgnored) {
  state.beginFrame();
  feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::getMouseButtonDown(0));
}

TEST_F(SdlInput, KeysHaveEdgesAndIgnoreRepeat) {
  state.beginFrame();
  feed(key(SDL_KEYDOWN, SDLK_r));
  EXPECT_TRUE(Input::getKeyDown(Key::R));
  EXPECT_TRUE(Input::getKey(Key::R));
  state.beginFrame();
  // A held key arrives as more key-down events with the repeat flag set; these must not count as
  // new presses.
  feed(key(SDL_KEYDOWN, SDLK_r, true));
  EXPECT_FALSE(Input::getKeyDown(Key::R));
  EXPECT_TRUE(Input::getKey(Key::R));
  feed(key(SDL_KEYUP, SDLK_r));
  EXPECT_TRUE(Input::getKeyUp(Key::R));
  EXPECT_FALSE(Input::getKey(Key::R));

  const std::pair<SDL_Keycode, Key> table[] = {{SDLK_n, Key::N},         {SDLK_ESCAPE, Key::Escape},
                                               {SDLK_SPACE, Key::Space}, {SDLK_LEFT, Key::Left},
                                               {SDLK_7, Key::Digit7},    {SDLK_F5, Key::F5}};
  for (auto [sym, k] : table) {
    // The keys are never released, but each has a frame to itself, so the edge seen is its own.
    state.beginFrame();
    feed(key(SDL_KEYDOWN, sym));
    EXPECT_TRUE(Input::getKeyDown(k)) << keyName(k);
  }
  EXPECT_EQ(keyFromName("escape"), Key::Escape);
  EXPECT_EQ(keyFromName("7"), Key::Digit7);
  // An unknown name gives an empty optional and not some default key.
  EXPECT_FALSE(keyFromName("Hyper").has_value());
}

TEST_F(SdlInput, FocusLossReleasesEverythingHeld) {
  state.beginFrame();
  feed(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1));
  feed(key(SDL_KEYDOWN, SDLK_SPACE));
  state.beginFrame();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The real releases may go to another window, so losing focus has to let go of the held button
  // and key itself, with the same edges a normal release gives.
  feed(e);
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_TRUE(Input::getKeyUp(Key::Space));
  EXPECT_FALSE(Input::getKey(Key::Space));
}

TEST(InputAccess, EmptyStateBeforeInstall) {
  // With no state installed the calls must still answer, reporting nothing held and no touches,
  // even for a button index as high as 5.
  Input::setState(nullptr);
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_FALSE(Input::getMouseButtonDown(5));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::getKey(Key::None));
}

}  // namespace
}  // namespace rf
