/*
 * Steps the registered players once a frame, Animators before Animations, then drops references
 * whose player is gone.
 */
#include "engine/anim/anim_system.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/profile.h"

namespace rf {
namespace {
template <class T>
void compact(std::vector<Ref<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<T>& r) { return !r; }), v.end());
}
}  // namespace

void AnimSystem::afterUpdate(float dt) {
  PROFILE_SCOPE("animators");
  // Index loops: events may create new players (appended, first advanced next frame).
  const size_t na = animators_.size();
  for (size_t i = 0; i < na; ++i)
    if (Animator* a = animators_[i].get(); a && a->isActiveAndEnabled()) a->advance(dt);
  // Read after the Animator loop, so an Animation added by an Animator's event is already within
  // this frame's count.
  const size_t nb = animations_.size();
  for (size_t i = 0; i < nb; ++i)
    if (Animation* a = animations_[i].get(); a && a->isActiveAndEnabled()) a->advance(dt);
  // Waits until both loops end, since erasing inside them would shift the indexes still to be
  // visited.
  compact(animators_);
  compact(animations_);
}

}  // namespace rf
