#pragma once
// A jelly's side hits. JellyWobbleAnimZo plays one hit animation at a time on the jelly's
// animator: setTopHit / setLeftAnim / setRightHit set the triggers "TopHit", "LeftHit",
// "RightHit"; inAnim is set while one plays and cleared only by freeInAnim, which the end
// of each hit clip calls (an animation event). A jelly whose clip never calls it plays
// only its first hit.
//
// TriggerJellyKy is a trigger volume on one side: a "ragdoll" collider entering it, while
// the jelly is free, sets inAnim and plays that side's hit.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class JellyWobbleAnimZo : public rf::Behaviour {
 public:
  bool inAnim = false;
  rf::Ref<rf::Animator> jellyAnim;  // the jelly's own when unset

  void start() override;
  void setTopHit() { trigger("TopHit"); }
  void setLeftAnim() { trigger("LeftHit"); }
  void setRightHit() { trigger("RightHit"); }
  void freeInAnim() { inAnim = false; }

  static void reflect(rf::TypeBuilder<JellyWobbleAnimZo>& t);

 private:
  void trigger(const char* name) {
    if (jellyAnim) jellyAnim->setTrigger(name);
  }
};

enum class jellyside : int { TopSide = 0, leftSide = 1, rightSide = 2 };

class TriggerJellyKy : public rf::Behaviour {
 public:
  rf::Ref<JellyWobbleAnimZo> jelly;
  jellyside jellside = jellyside::TopSide;

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<TriggerJellyKy>& t);
};
