#pragma once
// The state-machine player behind Animator and Animation (engine-internal): state
// time, transitions, events, cross-fades and writing sampled values to the bound
// objects. The owning component supplies the root object and its liveness.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/ref.h"

namespace rf {
class Component;
class GameObject;
}  // namespace rf

namespace rf::detail {

class StatePlayer {
 public:
  void setController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* controller() const { return ctrl_.get(); }
  void rebind() { bindDirty_ = true; }

  // Parameter values (bools and triggers 0/1, ints whole), in controller order.
  std::vector<float>& params() { return params_; }
  const std::vector<float>& params() const { return params_; }

  // Switches to `state` at the next advance (cross-fading over `fade` seconds).
  void requestState(int state, float normalizedTime, float fade);
  int currentState() const;  // the pending one when a switch is requested
  int playingState() const { return current_; }
  double stateTime() const { return stateTime_; }
  float normalizedTime() const;
  bool fading() const { return fading_; }

  // One update of `owner` (root = owner's object). Returns false when owner was
  // destroyed, switched off or given another controller by an event.
  bool advance(Component& owner, float dt);

 private:
  void bind(Component& owner);
  void enter(int state, double time);
  void startFade(float seconds);
  bool fireEvents(Component& owner, const AnimState& s, double from, double to, bool includeFrom);
  bool transitionDue(const AnimTransition& t, double prevTime, double time, bool includeStart) const;
  double clipTime(const AnimState& s, double t) const;
  void sampleTransforms(const AnimState& s, double t, std::vector<vec4>& vals, std::vector<uint8_t>& set);
  void applyPose(float blend);
  void applyDiscrete(const AnimState& s, double t);

  std::shared_ptr<const AnimatorController> ctrl_;
  std::vector<float> params_;
  std::vector<Ref<GameObject>> slotObjects_;
  std::vector<Ref<Component>> slotComponents_;
  std::vector<vec4> poseA_, poseB_;
  std::vector<uint8_t> setA_, setB_;
  bool bindDirty_ = true;

  int current_ = -1;
  double stateTime_ = 0;
  bool includeStart_ = true;  // events at the entry time are still due
  unsigned serial_ = 0;       // bumped on every state change
  int pendingState_ = -1;
  float pendingTime_ = 0, pendingFade_ = 0;

  bool fading_ = false;
  int fromState_ = -1;
  double fromTime_ = 0;
  float fadeElapsed_ = 0, fadeDuration_ = 0;
};

}  // namespace rf::detail
