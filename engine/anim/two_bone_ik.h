#pragma once
// Two-bone inverse kinematics on a transform chain upper -> mid -> end (mid below
// upper, end below mid; they need not be direct children).
//
// Turns upper and mid (world rotations; positions stay) so that end lands on `target`,
// or as close as the chain's length allows (fully stretched toward it when too far,
// folded as far as the bone lengths allow when too near). The bend stays in the plane
// through upper, target and the bend hint: `hint` when given, else mid's current
// position; a straight chain with no hint bends toward `fallbackBend`.
#include "engine/core/math.h"

namespace rf {

class Transform;

void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const vec3& target,
                    const vec3* hint = nullptr, const vec3& fallbackBend = vec3(0, 0, 1));

}  // namespace rf
