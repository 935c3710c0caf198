#include "bench/throw_swipe.h"

#include <cmath>

#include <glm/trigonometric.hpp>

namespace bench {

ThrowSwipe throwSwipe(const ScreenArea& a, float speed, float tiltDeg, float aspect) {
  // Screen-height units on both axes, then back to normalised points. The swipe ends
  // low enough that the figure, flying on at the finger's speed, stays clear of the top
  // wall over the measuring window; it starts with the hanging feet just off the ground.
  const float tilt = glm::radians(tiltDeg);
  const glm::vec2 dir(std::sin(tilt), std::cos(tilt));
  const float after = speed * kThrowWindow * kThrowRoom;
  const float endY = a.top - kReachMargin - after * dir.y;
  const float length = (endY - a.bottom - kThrowLow) / dir.y;
  // Centre the swipe and the flight after it between the side walls.
  const float across = (length + after) * dir.x / aspect;
  const float beginX = 0.5f * (a.left + a.right) - across / 2;
  return {glm::vec2(beginX, endY - length * dir.y), glm::vec2(beginX + length * dir.x / aspect, endY), dir};
}

}  // namespace bench
