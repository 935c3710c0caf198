/*
 * Turns keyed tracks into values at a given time and prepares a clip by sorting its events and
 * working out its length.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace rf {

vec3 TransformTrack::evaluate(float t, const vec3& current) const {
  vec3 out = current;
  for (int i = 0; i < 3; ++i)
    if (curves[i].length() > 0) out[i] = curves[i].evaluate(t);
  return out;
}

Color ColorTrack::evaluate(float t) const {
  Color c(1);
  for (int i = 0; i < 4; ++i)
    if (curves[i].length() > 0) c[i] = curves[i].evaluate(t);
  return c;
}

// Keys must already be in time order, because the scan stops at the first later one. With (0,
// false) and (0.5, true), t = 0.4 gives false and t = 0.5 gives true.
bool evaluateSteps(const std::vector<StepKey>& keys, float t) {
  if (keys.empty()) return false;
  bool v = keys.front().value;
  for (const StepKey& k : keys) {
    if (k.time > t) break;
    v = k.value;
  }
  return v;
}

void AnimationClip::finish() {
  // Stable, so events sharing a time keep the order they were added in.
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  float end = 0;
  for (const auto& tr : transforms)
    for (const auto& c : tr.curves) end = std::max(end, c.endTime());
  for (const auto& tr : colors)
    for (const auto& c : tr.curves) end = std::max(end, c.endTime());
  for (const auto& tr : actives)
    for (const auto& k : tr.keys) end = std::max(end, k.time);
  for (const auto& tr : enables)
    for (const auto& k : tr.keys) end = std::max(end, k.time);
  for (const auto& e : events) end = std::max(end, e.time);
  // An explicit length wins even when shorter: 1 with a last key at 2 gives 1.
  length_ = explicitLength_ > 0 ? explicitLength_ : end;
}

}  // namespace rf
