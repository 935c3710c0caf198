#pragma once
// AnimationClip: keyframed tracks on the objects below an animator, plus events.
//
// Paths name objects relative to the animated object: "" is the object itself,
// "pelvis/spine" a path of child names; a bare name (no '/') that is not a direct child
// is searched for anywhere below, depth first. Transform tracks drive local position,
// local rotation (Euler degrees, z then x then y) or local scale; each of the three
// components has its own curve, and a component with no keys is left alone. Discrete
// tracks hold their last key's value (before the first key: the first key's value).
// Colour tracks carry linear RGBA and are handed to the material colour hook
// (anim_hooks.h). Events call a method by name on the behaviours of the animated
// object when playback passes their time.
#include <string>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

enum class TransformProperty { Position, Rotation, Scale };

struct TransformTrack {
  std::string path;
  TransformProperty property = TransformProperty::Position;
  AnimationCurve curves[3];  // x, y, z
  vec3 evaluate(float t, const vec3& current) const;
};

struct StepKey {
  float time = 0;
  bool value = false;
};

// Object active flags.
struct ActiveTrack {
  std::string path;
  std::vector<StepKey> keys;
};

// Enabled flags of a component, by its registered type name.
struct EnabledTrack {
  std::string path;
  std::string component;
  std::vector<StepKey> keys;
};

struct ColorTrack {
  std::string path;
  AnimationCurve curves[4];  // r, g, b, a
  Color evaluate(float t) const;
};

struct AnimationEvent {
  float time = 0;
  std::string method;
  Value arg;  // empty, or a string / number handed to a one-argument method
};

// Value of a step track at t (false for no keys).
bool evaluateSteps(const std::vector<StepKey>& keys, float t);

class AnimationClip {
 public:
  std::string name;
  bool loop = false;
  std::vector<TransformTrack> transforms;
  std::vector<ActiveTrack> actives;
  std::vector<EnabledTrack> enables;
  std::vector<ColorTrack> colors;
  std::vector<AnimationEvent> events;  // sorted by time (finish() sorts)

  // Seconds. Explicit when set (> 0), else the latest key or event time.
  float length() const { return length_; }
  void setLength(float seconds) {
    explicitLength_ = seconds;
    finish();
  }
  // Call after editing tracks or events: sorts events and recomputes the length.
  void finish();

 private:
  float length_ = 0;
  float explicitLength_ = 0;
};

}  // namespace rf
