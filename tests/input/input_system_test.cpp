#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace rf {
namespace {

TEST(InputSystem, TrackRunsOnTheEngineClock) {
  Engine engine;
  Screen::setSize(540, 960);
  auto& input = engine.system<InputSystem>();
  FileError err;
  auto track = PointerTrack::parse(
      "- { t: 0.5, down: [0.5, 0.25] }\n- { t: 0.6, move: [0.25, 0.5] }\n- { t: 1.0, up: true }\n", "t.yaml",
      &err);
  ASSERT_TRUE(track) << err.str();
  engine.runFrames(10);  // the track's clock starts when it is played, not at start-up
  input.playTrack(*track);

  int downAt = -1, upAt = -1;
  for (int f = 1; f <= 70; ++f) {
    engine.frame();
    if (Input::getMouseButtonDown(0)) {
      downAt = f;
      EXPECT_FLOAT_EQ(Input::mousePosition().x, 270.0f);
      EXPECT_FLOAT_EQ(Input::mousePosition().y, 240.0f);
    }
    if (Input::getMouseButtonUp(0)) upAt = f;
    if (f == 45) {
      EXPECT_TRUE(Input::getMouseButton(0));
      EXPECT_FLOAT_EQ(Input::mousePosition().x, 135.0f);
    }
  }
  EXPECT_EQ(downAt, 30);
  EXPECT_EQ(upAt, 60);
  EXPECT_TRUE(input.trackFinished());
}

// A level's solution replays alike however long the process has run: the track's clock
// is its own, not the difference of two large run times, which rounds differently.
TEST(InputSystem, ATrackReplaysAlikeWhenItStartsLate) {
  Screen::setSize(540, 960);
  FileError err;
  auto track = PointerTrack::parse(
      "- { t: 0.5, down: [0.5, 0.25] }\n- { t: 0.55, move: [0.2, 0.5] }\n- { t: 1.3, move: [0.9, 0.8] }\n"
      "- { t: 1.5, up: true }\n",
      "t.yaml", &err);
  ASSERT_TRUE(track) << err.str();
  auto replay = [&](double startedAt) {
    Engine engine;
    auto& input = engine.system<InputSystem>();
    input.setLive(false);
    engine.time().realtimeSinceStartup = startedAt;
    input.playTrack(*track);
    std::vector<glm::vec2> held;  // where the finger is each frame it is down
    for (int f = 0; f < 100; ++f) {
      engine.frame();
      if (Input::getMouseButton(0)) held.push_back(Input::mousePosition());
    }
    return held;
  };
  const auto first = replay(0);
  ASSERT_EQ(first.size(), 60u) << "down from 0.5 s to 1.5 s";
  for (double late : {97.3, 333.35, 1234.5678, 86400.1}) EXPECT_EQ(replay(late), first) << "started at " << late << " s";
}

// The next level's track starts while the last one still holds the finger down (a win
// comes before the track lets go): the new level must not read that finger, held or
// let go, in any of its frames.
TEST(InputSystem, ANewTrackStartsWithTheLastOnesFingerAlreadyUp) {
  Engine engine;
  Screen::setSize(540, 960);
  auto& input = engine.system<InputSystem>();
  input.setLive(false);
  FileError err;
  auto holding = PointerTrack::parse("- { t: 0.1, down: [0.6, 0.5] }\n- { t: 9.0, up: true }\n", "a.yaml", &err);
  auto next = PointerTrack::parse("- { t: 0.5, down: [0.2, 0.2] }\n- { t: 0.6, up: true }\n", "b.yaml", &err);
  ASSERT_TRUE(holding && next) << err.str();
  input.playTrack(*holding);
  engine.runFrames(20);
  ASSERT_TRUE(Input::getMouseButton(0));
  input.playTrack(*next);  // as a scene load does, inside a frame
  EXPECT_FALSE(Input::getMouseButton(0)) << "the rest of this frame sees the finger up";
  EXPECT_FALSE(Input::getMouseButtonUp(0)) << "and no release to act on";
  int downs = 0, ups = 0;
  for (int f = 0; f < 40; ++f) {
    engine.frame();
    if (f < 25) EXPECT_FALSE(Input::getMouseButton(0)) << "frame " << f;
    downs += Input::getMouseButtonDown(0);
    ups += Input::getMouseButtonUp(0);
  }
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1) << "only the new track's own release";
}

TEST(InputSystem, QueuedEventsLandInTheNextFrame) {
  Engine engine;
  auto& input = engine.system<InputSystem>();
  input.queuePointerDown({10, 20});
  input.queueKeyDown(Key::Escape);
  EXPECT_FALSE(Input::getMouseButton(0));
  engine.frame();
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getKeyDown(Key::Escape));
  input.queuePointerMove({30, 40});
  input.queuePointerUp({30, 40});
  engine.frame();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 40.0f);
  EXPECT_TRUE(Input::getKey(Key::Escape));
}

struct PauseProbe : Component {
  int pauses = 0, resumes = 0;
  void onApplicationPause(bool paused) override { (paused ? pauses : resumes)++; }
};

// Pushed SDL events: pointer, quit and focus go where they belong.
TEST(InputSystem, PumpsSdlEvents) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    Engine engine;
    Screen::setSize(100, 200);
    engine.system<InputSystem>();
    auto* probe = GameObject::create("probe")->addComponent<PauseProbe>();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 9;
    e.button.y = 19;
    SDL_PushEvent(&e);
    engine.frame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 180.5f);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    engine.frame();
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_TRUE(Input::getMouseButtonUp(0));  // what was held is let go
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    engine.frame();
    EXPECT_EQ(probe->resumes, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    engine.frame();
    EXPECT_TRUE(Application::quitRequested());
    Application::clearQuit();
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The runner stops drawing while the window cannot be seen.
TEST(InputSystem, TracksWhetherTheWindowIsHidden) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    Engine engine;
    auto& input = engine.system<InputSystem>();
    engine.frame();
    EXPECT_FALSE(input.windowHidden());
    struct Step {
      Uint8 event;
      bool hidden;
    } steps[] = {{SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_RESTORED, false},
                 {SDL_WINDOWEVENT_HIDDEN, true},     {SDL_WINDOWEVENT_SHOWN, false},
                 {SDL_WINDOWEVENT_FOCUS_LOST, false}, {SDL_WINDOWEVENT_FOCUS_GAINED, false}};
    for (const Step& s : steps) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = s.event;
      SDL_PushEvent(&e);
      engine.frame();
      EXPECT_EQ(input.windowHidden(), s.hidden) << int(s.event);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace rf
