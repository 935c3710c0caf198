/*
 * Edits and evaluates a keyframed curve. The constructor and the key edits keep finite key times
 * strictly rising, which the binary search in evaluate() and the divisions in the tangent helpers
 * depend on. evaluate() wraps the time into the key range, finds the two keys around it and blends
 * them with hermite().
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rf {
namespace {

bool byTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float dt = b.time - a.time;
  // Must precede the blend: at s = 0 an infinite tangent times a zero weight would give NaN.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent) || dt <= 0) return a.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per second, so dt scales them to the segment. Keys (0, 0) and (2, 4) with slopes
  // 2 at t = 1 give s = 0.5 and 0 + 0.5 + 2 - 0.5 = 2.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  std::stable_sort(keys.begin(), keys.end(), byTime);
  for (const Keyframe& k : keys)
    if (keys_.empty() || keys_.back().time != k.time) keys_.push_back(k);
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero; the constructor then keeps just the first key, so the curve
  // is v0 throughout.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::wrapTime(float t) const {
  const float a = keys_.front().time, b = keys_.back().time, len = b - a;
  if (len <= 0) return a;
  CurveWrap w = t < a ? preWrap : (t > b ? postWrap : CurveWrap::Clamp);
  switch (w) {
    case CurveWrap::Clamp:
      return std::clamp(t, a, b);
    case CurveWrap::Loop: {
      // fmod keeps the sign of t - a, so times before the first key need len added. Keys from 1 to
      // 3 with t = 0.5 give -0.5, then 1.5, hence time 2.5.
      float u = std::fmod(t - a, len);
      if (u < 0) u += len;
      return a + u;
    }
    case CurveWrap::PingPong: {
      float u = std::fmod(t - a, 2 * len);
      if (u < 0) u += 2 * len;
      // The second half of the doubled period runs backwards: keys from 0 to 2 with t = 3 give 4 -
      // 3 = 1.
      return a + (u <= len ? u : 2 * len - u);
    }
  }
  return t;
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1 || !std::isfinite(t)) return keys_.front().value;
  t = wrapTime(t);
  // First key strictly after t; the segment is [it-1, it].
  auto it =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  // Reached when t equals the last key's time, as no key is strictly later.
  if (it == keys_.end()) return keys_.back().value;
  return hermite(*(it - 1), *it, t);
}

int AnimationCurve::addKey(const Keyframe& k) {
  if (!std::isfinite(k.time) || !std::isfinite(k.value)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), k, byTime);
  if (it != keys_.end() && it->time == k.time) return -1;
  const auto index = it - keys_.begin();
  keys_.insert(it, k);
  return static_cast<int>(index);
}

int AnimationCurve::moveKey(int index, const Keyframe& k) {
  if (index < 0 || index >= length() || !std::isfinite(k.time) || !std::isfinite(k.value)) return -1;
  for (int i = 0; i < length(); ++i)
    if (i != index && keys_[static_cast<size_t>(i)].time == k.time) return -1;
  // The checks above come before the erase so that addKey() cannot refuse k and lose the key. The
  // erase comes first because k may keep its old time, which addKey() would reject as a duplicate.
  keys_.erase(keys_.begin() + index);
  return addKey(k);
}

bool AnimationCurve::removeKey(int index) {
  if (index < 0 || index >= length()) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

void AnimationCurve::smoothTangents() {
  const size_t n = keys_.size();
  for (size_t i = 0; i < n; ++i) {
    float m = 0;
    if (i > 0 && i + 1 < n) {
      const Keyframe &p = keys_[i - 1], &q = keys_[i + 1];
      // Slope between the two neighbours, ignoring the key's own value: (0, 0), (1, 3), (2, 4)
      // give the middle key 4 / 2 = 2.
      m = (q.value - p.value) / (q.time - p.time);
    }
    keys_[i].inTangent = keys_[i].outTangent = m;
  }
}

void AnimationCurve::linearTangents() {
  const size_t n = keys_.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    float m = (keys_[i + 1].value - keys_[i].value) / (keys_[i + 1].time - keys_[i].time);
    keys_[i].outTangent = m;
    keys_[i + 1].inTangent = m;
  }
  // The outer sides of the end keys border no segment, so they copy the inner slope; a lone key
  // gets 0 for its in tangent.
  if (n) keys_.front().inTangent = n > 1 ? keys_.front().outTangent : 0;
  if (n > 1) keys_.back().outTangent = keys_.back().inTangent;
}

void AnimationCurve::stepTangents() {
  for (Keyframe& k : keys_) k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
}

}  // namespace rf
