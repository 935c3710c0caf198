#pragma once
// Holders on props that a touch nearby wakes up (NearestJointPicker::nearest). Each
// starts disabled or inert in its scene; the picker enables it or flips what it points
// at. Only what the picker reaches is here; the props' own motion and sound live with
// the props (the blade's sound holder, bladeonsound, is in hazards/saws.h).
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class BreakRagdollmakereddZo;

// On an arrow; the picker enables it together with its arrow animation. Once enabled
// it flies along its own forward axis at `speed` units per second.
class moveforward : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> aroow;
  float speed = 5;
  void update() override;
  static void reflect(rf::TypeBuilder<moveforward>& t) {
    t.field("aroow", &moveforward::aroow).field("speed", &moveforward::speed);
  }
};

// On an oven switch tagged "ovenOn": the picker arms `script` (its destroy flag) and
// switches on `light` and `ovenSound`.
class ovenscript : public rf::Behaviour {
 public:
  rf::Ref<BreakRagdollmakereddZo> script;
  rf::Ref<rf::GameObject> light;
  rf::Ref<rf::GameObject> ovenSound;
  static void reflect(rf::TypeBuilder<ovenscript>& t);
};

// On a death lever tagged "deathlever": the picker enables `leverr` with the lever's
// own animator.
class leverreference : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> leverr;
  static void reflect(rf::TypeBuilder<leverreference>& t) { t.field("leverr", &leverreference::leverr); }
};
