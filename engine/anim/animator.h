#pragma once
// Animator: runs an AnimatorController on its object and the objects below it.
//
// Each frame (AnimSystem, after update and before lateUpdate), while active and enabled:
//  1. bones moved by last frame's IK get their pre-IK local rotations back;
//  2. state time advances by dt x speed x the state's speed; events of the current
//     clip whose time was passed are sent (each exactly once per pass through the clip:
//     a looping clip sends them again every cycle; a state entered at time 0 sends its
//     time-0 events);
//  3. one transition is taken if any is due (animator_controller.h);
//  4. the current state's clip is sampled and written to the bound objects (blended
//     with the previous state during a cross-fade);
//  5. IK pass: goal weights are reset to 0, onAnimatorIK(0) is called on every live
//     component of this object and then on each live listener added with
//     addIKListener (they set goals for this frame), then each goal with a weight above
//     0 is solved with two-bone IK on its chain.
// A disabled animator is frozen: it keeps its state, time and parameters and writes
// nothing until enabled again. Events call registered methods by name (reflect.h) on
// the components of the animator's own object.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/detail/state_player.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {

enum class IKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
inline constexpr int kIKGoalCount = 4;

class Animator : public Behaviour {
 public:
  // Scene fields.
  AssetName controller;  // assets/animators/<name>.yaml, loaded on awake
  float speed = 1;       // playback rate of every state

  Animator();
  ~Animator() override;

  // Replaces the controller and starts its default state on the next update
  // (parameters back to their defaults). Null stops all playback.
  void setController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* runtimeController() const { return ctrl_.get(); }
  // Looks the object paths up again (after the hierarchy below changed).
  void rebind() { player_->rebind(), ikBonesResolved_ = false; }

  // ---- parameters. An unknown name or a wrong type is logged and ignored.
  void setFloat(std::string_view name, float v);
  void setInteger(std::string_view name, int v);
  void setBool(std::string_view name, bool v);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;
  bool getBool(std::string_view name) const;  // also reads a trigger's set flag
  bool hasParameter(std::string_view name) const;

  // ---- states
  // Jumps to a state (at a normalised time) on the next update; no cross-fade.
  // Returns false (and logs) for an unknown state.
  bool play(std::string_view state, float normalizedTime = 0);
  bool crossFade(std::string_view state, float seconds, float normalizedTime = 0);
  std::string_view currentStateName() const;
  bool isInState(std::string_view state) const { return currentStateName() == state; }
  // Time in the current state over its clip's length (keeps growing past 1 on a clip
  // that does not loop; 0 for an empty state).
  float normalizedTime() const;
  bool isInTransition() const { return player_->fading(); }

  // ---- IK goals (world space), set from onAnimatorIK each frame.
  void setIKPosition(IKGoal g, const vec3& p) { goal(g).position = p; }
  void setIKRotation(IKGoal g, const quat& q) { goal(g).rotation = q; }
  void setIKPositionWeight(IKGoal g, float w) { goal(g).positionWeight = math::clamp01(w); }
  void setIKRotationWeight(IKGoal g, float w) { goal(g).rotationWeight = math::clamp01(w); }
  void setIKHintPosition(IKGoal g, const vec3& p) { goal(g).hint = p, goal(g).hasHint = true; }
  // A limb on a point and a turn at one weight: what every placing component does.
  void placeIKGoal(IKGoal g, const vec3& p, const quat& q, float w = 1) {
    setIKPositionWeight(g, w);
    setIKRotationWeight(g, w);
    setIKPosition(g, p);
    setIKRotation(g, q);
  }
  vec3 getIKPosition(IKGoal g) const { return goal(g).position; }
  quat getIKRotation(IKGoal g) const { return goal(g).rotation; }
  float getIKPositionWeight(IKGoal g) const { return goal(g).positionWeight; }
  float getIKRotationWeight(IKGoal g) const { return goal(g).rotationWeight; }
  // The bones a goal moves. By default found below this object by the humanoid bone
  // names (thigh.l / calf.l / foot.l, ..., upperarm.r / forearm.r / hand.r).
  void setIKChain(IKGoal g, Transform* upper, Transform* mid, Transform* end);

  // A component elsewhere (say, on a prefab's root) that sets this animator's goals in
  // its onAnimatorIK, called after this object's own. Added once; gone when destroyed.
  void addIKListener(Component* c);

  // One animator update (the AnimSystem calls this; tests may call it directly).
  void advance(float dt);

  void awake() override;
  void onDestroy() override;

  static void reflect(TypeBuilder<Animator>& t);

 private:
  struct Goal {
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
    vec3 hint{0};
    bool hasHint = false;
    Ref<GameObject> bones[3];
    bool chainSet = false;  // chosen by setIKChain
    quat saved[3];
    bool applied = false;
  };
  Goal& goal(IKGoal g) { return goals_[static_cast<int>(g)]; }
  const Goal& goal(IKGoal g) const { return goals_[static_cast<int>(g)]; }

  int param(std::string_view name, AnimParamType expected, bool write) const;
  void playNamed(const std::string& s) { play(s); }
  void setTriggerNamed(const std::string& s) { setTrigger(s); }
  void resetTriggerNamed(const std::string& s) { resetTrigger(s); }
  void restoreIK();
  void runIK();

  std::shared_ptr<const AnimatorController> ctrl_;
  std::unique_ptr<detail::StatePlayer> player_;
  bool ikBonesResolved_ = false;
  Goal goals_[kIKGoalCount];
  std::vector<Ref<Component>> ikListeners_;
};

}  // namespace rf
