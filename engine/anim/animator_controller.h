#pragma once
// AnimatorController: the shared, read-only state machine an Animator runs. Loaded from
// assets/animators/NAME.yaml (anim_assets.h) or built in code:
//
//   auto c = std::make_shared<rf::AnimatorController>("door");
//   c->addParameter("open", rf::AnimParamType::Trigger);
//   int closed = c->addState("closed", closedClip), open = c->addState("open", openClip);
//   c->addTransition(closed, open).when("open");
//   c->finish();
//
// Transitions are checked once per animator update, from-any ones first, then those of
// the current state, each list in authored order; the first whose conditions all hold
// (and whose exit time has been reached, when it has one) is taken. Triggers named by
// the taken transition are consumed. Exit time is in normalised state time (1 = the
// clip's end); on a looping state it is met each cycle as playback passes it.
// `duration` (seconds) cross-fades transform tracks from the old state to the new.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace rf {

enum class AnimParamType { Float, Int, Bool, Trigger };
const char* animParamTypeName(AnimParamType t);

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  float defaultValue = 0;  // bools and triggers: 0 or 1; ints: whole numbers
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
  int param = -1;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised
  float duration = 0;  // seconds of cross-fade
  // A from-any transition into the state that is already playing is skipped unless set.
  bool canTransitionToSelf = false;

  // Builder helpers (the controller resolves names in finish()).
  AnimTransition& when(std::string param, ConditionMode mode = ConditionMode::If, float threshold = 0);
  AnimTransition& atExit(float normalisedTime = 1) {
    hasExitTime = true;
    exitTime = normalisedTime;
    return *this;
  }
  AnimTransition& fade(float seconds) {
    duration = seconds;
    return *this;
  }

  struct Pending {
    std::string param;
    ConditionMode mode;
    float threshold;
  };
  std::vector<Pending> pending;
};

// What one bound slot drives. Slots are shared by every clip of the controller, so
// cross-fades blend the same property of the same object.
enum class SlotKind { Position, Rotation, Scale, Active, Enabled, Color };

struct AnimSlot {
  std::string path;
  SlotKind kind = SlotKind::Position;
  std::string component;  // Enabled: registered type name
};

struct AnimState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state
  float speed = 1;
  // Slot of each track of `clip`, in track order (filled by finish()).
  std::vector<int> transformSlots, activeSlots, enableSlots, colorSlots;
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  void setFile(std::string f) { file_ = std::move(f); }

  // ---- building (before finish())
  int addParameter(std::string name, AnimParamType type, float defaultValue = 0);
  int addState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1);
  AnimTransition& addTransition(int from, int to);  // from = AnimTransition::kAnyState for any
  void setDefaultState(int state) { defaultState_ = state; }
  // Resolves condition names and binds tracks to slots. Returns false and appends a
  // message per problem (unknown parameter, a trigger compared by value...).
  bool finish(std::vector<std::string>* problems = nullptr);

  // ---- reading
  const std::vector<AnimParam>& parameters() const { return params_; }
  const std::vector<AnimState>& states() const { return states_; }
  const std::vector<AnimTransition>& transitions() const { return transitions_; }
  const std::vector<AnimSlot>& slots() const { return slots_; }
  int defaultState() const { return defaultState_; }
  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;

 private:
  int slotFor(const std::string& path, SlotKind kind, const std::string& component);

  std::string name_, file_;
  std::vector<AnimParam> params_;
  std::vector<AnimState> states_;
  std::vector<AnimTransition> transitions_;
  std::vector<AnimSlot> slots_;
  int defaultState_ = 0;
};

}  // namespace rf
