#include "engine/anim/anim_types.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"

namespace rf {

void registerAnimTypes() {
  registerType<Animator>("Animator");
  registerType<Animation>("Animation");
}

}  // namespace rf
