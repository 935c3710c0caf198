#pragma once
// The throw both the feel bench and the articulation bench make: a swipe up the play
// area at a finger speed and tilt, laid out so the figure flying on after the release
// stays clear of the walls over the measuring window.
#include <glm/vec2.hpp>

namespace bench {

constexpr float kCarrySpeed = 1.5f;    // screen heights per second: carrying a part into place
constexpr float kThrowWindow = 0.06f;  // s: the pelvis speed is measured over this after the release
constexpr float kThrowRoom = 0.7f;     // room left after the swipe for the flight, as a share of the finger speed
constexpr float kThrowLow = 0.05f;     // screen heights from the ground to the chest where a swipe starts
// A grabbed part's centre keeps this far (screen heights) inside the walls' faces: its
// own radius, with room to spare. Targets closer than that are out of reach.
constexpr float kReachMargin = 0.03f;

// The play area on screen (normalised points) at the figure's depth: inside the side
// walls, under the top wall, above the ground.
struct ScreenArea {
  float left = 0, right = 1, bottom = 0, top = 1;
};

struct ThrowSwipe {
  glm::vec2 begin, end;  // normalised screen points
  glm::vec2 dir;         // the finger's direction in screen heights, unit length
};

// `speed` in screen heights per second, `tiltDeg` from straight up toward +x, `aspect`
// the screen's width over its height.
ThrowSwipe throwSwipe(const ScreenArea& a, float speed, float tiltDeg, float aspect);

}  // namespace bench
