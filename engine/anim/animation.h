#pragma once
// Animation: a simple player of one default clip on its object and the objects below
// (the same tracks and events as an Animator state; animation_clip.h).
//
// With playAutomatically it starts the clip from the beginning when it is first enabled.
// play() always starts over; a clip that does not loop stops on its last pose and
// isPlaying() turns false. Disabled = frozen in place. Advanced by the AnimSystem.
#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/anim/detail/state_player.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {

class Animation : public Behaviour {
 public:
  AssetName clip;  // assets/animators/<name>.yaml holding `clip: <name>`, loaded on awake
  bool playAutomatically = true;
  float speed = 1;

  Animation();
  ~Animation() override;

  void setClip(std::shared_ptr<const AnimationClip> c);
  const AnimationClip* defaultClip() const { return clip_.get(); }

  void play();
  void stop();  // stays on the current pose
  bool isPlaying() const;
  float time() const;  // seconds into the clip (growing past the end on a loop)

  void advance(float dt);

  void awake() override;
  void onEnable() override;
  static void reflect(TypeBuilder<Animation>& t);

 private:
  std::shared_ptr<const AnimationClip> clip_;
  std::unique_ptr<detail::StatePlayer> player_;
  bool playing_ = false;
  bool autoPlayed_ = false;
  bool restart_ = false;  // play() asked for a start from the beginning
};

}  // namespace rf
