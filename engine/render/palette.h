#pragma once
// The game's colours, in one place so scenes, effects and the interface agree.
// Display (sRGB) values: what the designer sees on screen.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace rf::palette {

// The figure: a crash-test dummy.
inline constexpr glm::vec4 dummyYellow{1.00f, 0.76f, 0.08f, 1};
inline constexpr glm::vec4 dummyBlack{0.10f, 0.10f, 0.11f, 1};
// Hazards read as yellow/black warnings, red danger and cold steel.
inline constexpr glm::vec4 hazardYellow{1.00f, 0.80f, 0.05f, 1};
inline constexpr glm::vec4 hazardBlack{0.07f, 0.07f, 0.08f, 1};
inline constexpr glm::vec4 danger{0.92f, 0.20f, 0.14f, 1};
inline constexpr glm::vec4 steel{0.74f, 0.76f, 0.80f, 1};
inline constexpr glm::vec4 darkSteel{0.33f, 0.35f, 0.39f, 1};
// Set dressing: cool, low-saturation greys and blues so the dummy and hazards pop.
inline constexpr glm::vec4 ground{0.60f, 0.66f, 0.74f, 1};
inline constexpr glm::vec4 groundLine{0.52f, 0.58f, 0.67f, 1};
inline constexpr glm::vec4 wall{0.72f, 0.78f, 0.86f, 1};
inline constexpr glm::vec4 wood{0.76f, 0.55f, 0.34f, 1};
inline constexpr glm::vec4 rubber{0.17f, 0.18f, 0.20f, 1};
inline constexpr glm::vec4 accentBlue{0.16f, 0.52f, 0.95f, 1};
inline constexpr glm::vec4 accentGreen{0.25f, 0.80f, 0.42f, 1};
inline constexpr glm::vec4 accentOrange{1.00f, 0.52f, 0.12f, 1};
inline constexpr glm::vec4 white{0.95f, 0.95f, 0.96f, 1};
// Sky.
inline constexpr glm::vec3 skyTop{0.32f, 0.55f, 0.86f};
inline constexpr glm::vec3 skyHorizon{0.84f, 0.89f, 0.95f};
inline constexpr glm::vec3 skyBottom{0.60f, 0.63f, 0.68f};
// Interface.
inline constexpr glm::vec4 uiPanel{0.08f, 0.10f, 0.14f, 0.82f};
inline constexpr glm::vec4 uiButton{1.00f, 0.76f, 0.08f, 1};
inline constexpr glm::vec4 uiText{1, 1, 1, 1};

}  // namespace rf::palette
