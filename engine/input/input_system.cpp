/*
 * Merges SDL events, queued calls and a scripted track into one InputState at the start of each
 * frame. beginFrame() first clears the old edges, then lets the sources write in turn, so a later
 * one can overwrite the pointer position an earlier one left. Window and focus events set flags
 * while SDL is pumped, and the engine is told about a pause only when their combined result
 * changes.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/detail/sdl_event_hooks.h"
#include "engine/input/detail/sdl_input.h"
#include "engine/input/input.h"

namespace rf {

namespace detail {
namespace {
// Ids come from a counter rather than from positions, so removing one hook leaves the other ids
// valid.
struct HookTable {
  int nextId = 1;
  std::vector<std::pair<int, SdlEventHook>> hooks;
};
HookTable& hookTable() {
  // Built on first use, so hooks can be added even during static initialisation.
  static HookTable t;
  return t;
}
}  // namespace

int addSdlEventHook(SdlEventHook hook) {
  HookTable& t = hookTable();
  t.hooks.emplace_back(t.nextId, std::move(hook));
  return t.nextId++;
}

void removeSdlEventHook(int id) {
  auto& hooks = hookTable().hooks;
  // An unknown id matches nothing and changes nothing.
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const auto& h) { return h.first == id; }),
              hooks.end());
}

void dispatchSdlEventHooks(const SDL_Event& event) {
  // Walks the live vector, so a hook must not add or remove hooks while it runs: that could
  // invalidate the iterators.
  for (auto& [id, hook] : hookTable().hooks) hook(event);
}
}  // namespace detail

InputSystem::InputSystem() {
  queue_.reserve(64);
  state_.setScreenSize(Screen::width(), Screen::height());
  Input::setState(&state_);
}

InputSystem::~InputSystem() {
  // Another state may have been installed since; only our own is taken out.
  if (&Input::state() == &state_) Input::setState(nullptr);
}

void InputSystem::playTrack(PointerTrack track) {
  // The finger of the track before lifts now, unseen: a level's track starts as its
  // scene loads, and a pointer still held from the level before would be read as held
  // (and then let go) by the new level's first frame.
  if (state_.buttonHeld(0)) {
    state_.releaseButton(0, state_.pointerPosition());
    // Wipes the up edge just made, along with any other edges of the current frame.
    state_.beginFrame();
  }
  trackTime_ = 0.0;
  player_.start(std::move(track));
}

void InputSystem::stopTrack() { player_.stop(); }

void InputSystem::queuePointerDown(glm::vec2 p, int button) {
  queue_.push_back({Queued::Kind::Down, p, button, Key::None});
}
void InputSystem::queuePointerMove(glm::vec2 p) { queue_.push_back({Queued::Kind::Move, p, 0, Key::None}); }
void InputSystem::queuePointerUp(glm::vec2 p, int button) {
  queue_.push_back({Queued::Kind::Up, p, button, Key::None});
}
void InputSystem::queueKeyDown(Key key) { queue_.push_back({Queued::Kind::KeyDown, {}, 0, key}); }
void InputSystem::queueKeyUp(Key key) { queue_.push_back({Queued::Kind::KeyUp, {}, 0, key}); }

void InputSystem::beginFrame() {
  state_.setScreenSize(Screen::width(), Screen::height());
  state_.beginFrame();

  if (live_ && SDL_WasInit(SDL_INIT_EVENTS)) pumpSdlEvents();

  // A Down and an Up queued together are both applied here, so one frame reads both edges.
  for (const Queued& q : queue_) {
    switch (q.kind) {
      case Queued::Kind::Down:
        state_.pressButton(q.button, q.pos);
        break;
      case Queued::Kind::Move:
        state_.movePointer(q.pos);
        break;
      case Queued::Kind::Up:
        state_.releaseButton(q.button, q.pos);
        break;
      case Queued::Kind::KeyDown:
        state_.pressKey(q.key);
        break;
      case Queued::Kind::KeyUp:
        state_.releaseKey(q.key);
        break;
    }
  }
  queue_.clear();

  if (player_.active()) {
    // Summed from the track's own start, not read as (now - start): that difference
    // rounds by how long the process has run, and a point due at 0.5 s would land a
    // frame apart in a level played first or later.
    Engine* engine = Engine::currentOrNull();
    // Without an engine the track's clock stands still.
    trackTime_ += engine ? engine->time().realDeltaTime : 0.0;
    player_.advanceTo(trackTime_, state_);
  }
}

void InputSystem::pumpSdlEvents() {
  detail::SdlInputOptions options;
  // Read once per pump; keyboard input keeps its default and stays on.
  options.pointer = !player_.active();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    detail::applySdlEvent(e, state_, options);
    switch (e.type) {
      case SDL_QUIT:
        Application::quit(0);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        minimized_ = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        minimized_ = false;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window may already be gone, in which case the lookup gives null.
            if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
              int dw = 0, dh = 0;
              // Asks for the size in pixels, which on high-density displays can differ from the
              // window size in the event.
              SDL_GL_GetDrawableSize(w, &dw, &dh);
              // An empty drawable is ignored, so Screen keeps its last usable size.
              if (dw > 0 && dh > 0) Screen::setSize(dw, dh, Screen::dpi());
            }
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            unfocused_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            unfocused_ = false;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    detail::dispatchSdlEventHooks(e);
  }
  // A resize above may have changed Screen after beginFrame() copied it; the track is scaled by
  // this size later in the same frame.
  state_.setScreenSize(Screen::width(), Screen::height());

  // Either flag is enough. A window that is minimised and loses focus pauses once, and being
  // restored does not resume it until focus returns as well.
  const bool paused = minimized_ || unfocused_;
  if (paused != paused_) {
    paused_ = paused;
    if (Engine* engine = Engine::currentOrNull()) engine->setApplicationPaused(paused);
  }
}

}  // namespace rf
