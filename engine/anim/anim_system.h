#pragma once
// AnimSystem: advances every Animator and Animation once per frame, in the animation
// phase (after update, before lateUpdate), by the scaled frame time. Players register
// themselves on awake; destroyed ones drop out. Runs before the puppet system's
// afterUpdate (kOrder), so puppets read this frame's animated pose.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"

namespace rf {

class Animator;
class Animation;

class AnimSystem : public System {
 public:
  static constexpr int kOrder = -200;
  int order() const override { return kOrder; }
  void afterUpdate(float dt) override;

  void add(Animator* a) { animators_.emplace_back(a); }
  void add(Animation* a) { animations_.emplace_back(a); }

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animation>> animations_;
};

}  // namespace rf
