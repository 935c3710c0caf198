/*
 * Aims a handle at a target each frame, then blends its position by weight. CalculateIKPosition
 * rotates the handle as a side effect besides returning a position, and it uses target and
 * ikHandle unchecked, so callers must test both first as update does.
 */
#include "ragdoll/custom_ik_controller.h"

#include <algorithm>
#include <cmath>

void CustomIKController::update() {
  if (!target || !ikHandle) return;
  const rf::vec3 p = CalculateIKPosition();
  rf::Transform& h = ikHandle->transform();
  h.setPosition(glm::mix(h.position(), p, std::clamp(weight, 0.0f, 1.0f)));
}

rf::vec3 CustomIKController::CalculateIKPosition() {
  rf::Transform& handle = ikHandle->transform();
  const rf::vec3 goal = target->transform().position();
  if (!hintTransform) {
    handle.lookAt(goal);
    return handle.position();
  }
  const rf::vec3 hint = hintTransform->transform().position();
  for (int i = 0; i < kTurns; ++i) {
    const rf::vec3 a = goal - handle.position();
    const rf::vec3 b = goal - hint;
    const float lengths = rf::math::magnitude(a) * rf::math::magnitude(b);
    // A handle or hint lying on the target leaves no direction to measure; an angle of zero makes
    // the turn below be skipped.
    const float theta = lengths < 1e-15f ? 0.0f : rf::math::angle(a, b);
    // The axis order turns b toward a: with b along x and a along y it is +z. Parallel or exactly
    // opposite directions give a zero axis, so even a half turn is skipped.
    const rf::vec3 axis = glm::cross(rf::math::normalizeSafe(b), rf::math::normalizeSafe(a));
    if (theta == 0.0f || rf::math::magnitude(axis) <= rf::kNormalizeEpsilon) continue;
    // About the handle's own position: its place stays, its orientation turns.
    handle.setRotation(rf::math::angleAxis(theta, rf::math::normalizeSafe(axis)) * handle.rotation());
  }
  return handle.position();
}

void CustomIKController::reflect(rf::TypeBuilder<CustomIKController>& t) {
  t.field("target", &CustomIKController::target)
      .field("ikHandle", &CustomIKController::ikHandle)
      .field("hintTransform", &CustomIKController::hintTransform)
      .field("weight", &CustomIKController::weight);
}
