#pragma once
// Cutting a convex hull down to a few points. A collider's hull costs a loop over all of
// its points in every support query (contact search, sweeps), and a finely rounded mesh
// keeps hundreds of points on its hull: a rounded box as a plinth cost ~3 ms a frame
// with a glass pane resting on it. Kept points are always taken from the input, so the
// reduced hull lies inside the exact one; the points left out lie at most
// `reduceHull`'s returned distance outside it.
#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

namespace rf::physics_detail {

// Most points a collider's hull keeps after reduction.
inline constexpr size_t kMaxHullPoints = 64;

// Replaces `points` by the vertices of their convex hull, at most `maxPoints` of them
// (at least 4). When the exact hull has more, points are chosen greedily: each round
// adds the input points farthest outside the hull kept so far (the farthest of each
// face, a few faces a round), until the budget is spent or nothing lies outside.
// Returns the largest distance of an input point outside the kept hull (0 when only
// interior points were dropped). Results are cached by their exact input (thread-safe).
float reduceHull(std::vector<glm::vec3>& points, size_t maxPoints = kMaxHullPoints);

}  // namespace rf::physics_detail
