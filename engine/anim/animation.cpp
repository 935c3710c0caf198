/*
 * Plays one clip by wrapping it in a controller with a single state and leaving the sampling to
 * the StatePlayer. awake() loads the named clip unless setClip() already gave one; play() marks a
 * start and advance() does the stepping. setClip() and onEnable() share autoPlayed_, so whichever
 * first finds a clip on an enabled object makes the one automatic start.
 */
#include "engine/anim/animation.h"

#include <cmath>

#include "engine/anim/anim_assets.h"
#include "engine/anim/anim_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/file_error.h"

namespace rf {

Animation::Animation() : player_(std::make_unique<detail::StatePlayer>()) {}
Animation::~Animation() = default;

void Animation::reflect(TypeBuilder<Animation>& t) {
  t.field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("speed", &Animation::speed)
      .method("play", &Animation::play)
      .method("stop", &Animation::stop);
}

void Animation::setClip(std::shared_ptr<const AnimationClip> c) {
  // Copied rather than moved, as c is still needed for the state built below.
  clip_ = c;
  playing_ = false;
  if (!c) {
    player_->setController(nullptr);
    return;
  }
  // One state holding the clip; the player does the rest.
  auto ctrl = std::make_shared<AnimatorController>(c->name);
  ctrl->addState("default", std::move(c));
  ctrl->finish();
  player_->setController(std::move(ctrl));
  if (playAutomatically && !autoPlayed_ && isActiveAndEnabled()) {
    autoPlayed_ = true;
    play();
  }
}

void Animation::awake() {
  Engine::current().system<AnimSystem>().add(this);
  if (!clip_ && !clip.empty()) {
    std::vector<FileError> errors;
    if (auto c = loadAnimationClip(clip.name, errors))
      setClip(std::move(c));
    else
      log::error("animation on '{}': clip '{}': {}", name(), clip.name, formatErrors(errors));
  }
}

void Animation::onEnable() {
  if (playAutomatically && !autoPlayed_ && clip_) {
    autoPlayed_ = true;
    play();
  }
}

void Animation::play() {
  if (!clip_) {
    log::warn("animation on '{}' has no clip to play", name());
    return;
  }
  player_->requestState(0, 0, 0);
  playing_ = true;
  // Until the next advance(), stateTime() may still show the old end position; this flag keeps
  // isPlaying() true so a finished clip can start again.
  restart_ = true;
}

void Animation::stop() { playing_ = false; }

bool Animation::isPlaying() const {
  if (!playing_ || !clip_) return false;
  return restart_ || clip_->loop || player_->stateTime() < clip_->length();
}

float Animation::time() const { return static_cast<float>(player_->stateTime()); }

void Animation::advance(float dt) {
  if (!isActiveAndEnabled() || !playing_ || !std::isfinite(dt) || dt < 0) return;
  // Checked before stepping, so the step that reaches the end is still applied and playing_ is
  // cleared on the following call.
  if (!isPlaying()) {
    playing_ = false;
    return;
  }
  restart_ = false;
  player_->advance(*this, dt * speed);
}

}  // namespace rf
