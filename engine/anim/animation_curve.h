#pragma once
// AnimationCurve: an editable float curve of keyframes with in/out tangents, evaluated
// with cubic Hermite segments. Keys stay sorted by time; two keys never share a time.
//
// Between keys k0 and k1 the curve is the Hermite cubic through (t0, v0) and (t1, v1)
// with slopes k0.outTangent and k1.inTangent (value units per second). An infinite
// tangent on either side makes that segment a step: it holds v0 until t1.
// Outside the keys the wrap modes apply (clamp holds the end value).
#include <cstddef>
#include <vector>

namespace rf {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);  // sorted; later duplicates dropped

  static AnimationCurve constant(float t0, float t1, float value);
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

  float evaluate(float t) const;

  // Inserts a key; returns its index, or -1 (and changes nothing) when a key already
  // sits at that time or the time or value is not finite.
  int addKey(const Keyframe& k);
  int addKey(float time, float value) { return addKey(Keyframe{time, value, 0, 0}); }
  // Replaces key `index` with k (which may move it in time); returns the key's new
  // index, or -1 (unchanged curve) for a bad index or when another key has k's time.
  int moveKey(int index, const Keyframe& k);
  // False for a bad index.
  bool removeKey(int index);
  void clear() { keys_.clear(); }

  int length() const { return static_cast<int>(keys_.size()); }
  const Keyframe& operator[](int i) const { return keys_[static_cast<size_t>(i)]; }
  const std::vector<Keyframe>& keys() const { return keys_; }
  float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  // Tangent helpers for authored curves.
  // Catmull-Rom-like slopes; the first and last key get flat tangents.
  void smoothTangents();
  // Slopes of the straight lines between neighbours (piecewise linear curve).
  void linearTangents();
  // Every segment holds its start value (infinite tangents).
  void stepTangents();

  CurveWrap preWrap = CurveWrap::Clamp;
  CurveWrap postWrap = CurveWrap::Clamp;

 private:
  float wrapTime(float t) const;
  std::vector<Keyframe> keys_;
};

}  // namespace rf
