#pragma once
// CustomIKController: every frame (target and ikHandle both set) turns ikHandle toward
// target. With hintTransform: ten turns about the handle's own position, each by the
// angle between A (handle -> target) and B (hint -> target) around B x A; the handle and
// both points stay put, so the ten turns are alike, and a hint on the handle-target line
// turns nothing. Without a hint the handle looks at the target (world up kept up). Then
// the handle moves toward the handle's resulting position by clamp(weight, 0, 1): as the
// turns never move it, only its orientation changes.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class CustomIKController : public rf::Behaviour {
 public:
  static constexpr int kTurns = 10;
  rf::Ref<rf::GameObject> target;
  rf::Ref<rf::GameObject> ikHandle;
  rf::Ref<rf::GameObject> hintTransform;
  float weight = 1;

  void update() override;
  rf::vec3 CalculateIKPosition();

  static void reflect(rf::TypeBuilder<CustomIKController>& t);
};
