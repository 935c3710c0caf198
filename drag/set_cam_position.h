#pragma once
// SetCamPosition: a trigger volume that stops the camera following for the rest of the
// level once a figure part (a collider tagged "ragdoll") enters it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class SetCamPosition : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> originalCamPos;  // the camera object whose FollowCameraZo is switched off

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<SetCamPosition>& t);
};
