#pragma once
// ragdollAnimManager: pauses the figure's animation while it is held. Each frame:
//  - without a drag controller in the scene, a pointer press disables `anim` and a
//    release enables it again;
//  - with one, `anim` is enabled exactly while the controller's IsPicked is clear.
// Both references are taken on the first frame only (a controller made later is not
// seen). The level's drag controller never sets IsPicked itself, so there the animator
// keeps running unless a scene sets the flag.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class forcePointZo;

class ragdollAnimManager : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> anim;
  rf::Ref<forcePointZo> forcePoint;

  void start() override;
  void update() override;

  static void reflect(rf::TypeBuilder<ragdollAnimManager>& t);
};
