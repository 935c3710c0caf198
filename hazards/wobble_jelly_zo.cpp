/*
 * Moves an object out and back by sampling a piecewise linear curve. start builds the curve and
 * records the position before it launches wobble, which computes every frame's place from that
 * record, so no error builds up.
 */
#include "hazards/wobble_jelly_zo.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace {

// Straight segments: each key's tangents are the slopes toward its neighbours.
rf::AnimationCurve linearCurve(std::vector<rf::vec2> keys) {
  if (keys.empty()) keys = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
  // Keys may be given in any order; slope expects its first key to be the earlier one.
  std::sort(keys.begin(), keys.end(), [](rf::vec2 a, rf::vec2 b) { return a.x < b.x; });
  std::vector<rf::Keyframe> frames;
  for (size_t i = 0; i < keys.size(); ++i) {
    auto slope = [&](size_t a, size_t b) {
      const float dt = keys[b].x - keys[a].x;
      // Two keys at the same time would divide by zero, so they get a flat tangent.
      return dt > 0.0f ? (keys[b].y - keys[a].y) / dt : 0.0f;
    };
    const float in = i > 0 ? slope(i - 1, i) : 0.0f;
    // With the default keys the middle one gets 1 / 0.5 = 2 coming in and -1 / 0.5 = -2 going out.
    const float out = i + 1 < keys.size() ? slope(i, i + 1) : 0.0f;
    frames.push_back(rf::Keyframe{keys[i].x, keys[i].y, in, out});
  }
  return rf::AnimationCurve(std::move(frames));
}

}  // namespace

void WobbleJellyZo::start() {
  curve_ = linearCurve(movementCurve);
  initialPosition = transform().position();
  startRoutine(wobble());
}

rf::Routine WobbleJellyZo::wobble() {
  float elapsed = 0;
  // A duration of zero or less skips the loop, so the division by it is never reached.
  while (elapsed < duration) {
    // With the defaults, 0.5 s of 2 s is 0.25 on the curve, which gives 0.5 and a rise of 0.25.
    const float f = std::clamp(curve_.evaluate(elapsed / duration), 0.0f, 1.0f);
    transform().setPosition(initialPosition + f * moveOffset);
    elapsed += rf::Time::deltaTime();
    co_await rf::nextFrame();
  }
  transform().setPosition(initialPosition);
}

void WobbleJellyZo::reflect(rf::TypeBuilder<WobbleJellyZo>& t) {
  t.field("moveOffset", &WobbleJellyZo::moveOffset)
      .field("duration", &WobbleJellyZo::duration)
      .field("movementCurve", &WobbleJellyZo::movementCurve)
      .field("initialPosition", &WobbleJellyZo::initialPosition);
}
