/*
 * Builds the state machine that animators share, then checks it and turns its names into indices.
 * States, parameters and transitions are appended in any order, and conditions hold parameter
 * names until finish() resolves them. finish() also gives each clip track a slot, shared by every
 * track that drives the same property of the same object, so that two states can be blended slot
 * by slot. It must run before playback, which reads only the resolved conditions and slot lists.
 */
#include "engine/anim/animator_controller.h"

#include <fmt/format.h>

namespace rf {

const char* animParamTypeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Float:
      return "float";
    case AnimParamType::Int:
      return "int";
    case AnimParamType::Bool:
      return "bool";
    case AnimParamType::Trigger:
      return "trigger";
  }
  return "?";
}

AnimTransition& AnimTransition::when(std::string param, ConditionMode mode, float threshold) {
  // Only the name is kept, so the parameter may be added after the transition that tests it.
  pending.push_back({std::move(param), mode, threshold});
  return *this;
}

int AnimatorController::addParameter(std::string name, AnimParamType type, float defaultValue) {
  // The returned index also addresses the player's value array. With duplicate names, lookups find
  // the first one.
  params_.push_back({std::move(name), type, defaultValue});
  return static_cast<int>(params_.size()) - 1;
}

int AnimatorController::addState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed) {
  AnimState s;
  s.name = std::move(name);
  s.clip = std::move(clip);
  s.speed = speed;
  states_.push_back(std::move(s));
  return static_cast<int>(states_.size()) - 1;
}

AnimTransition& AnimatorController::addTransition(int from, int to) {
  AnimTransition t;
  t.from = from;
  t.to = to;
  transitions_.push_back(std::move(t));
  // The reference points into a vector, so finish the when() / atExit() / fade() chain before
  // adding another transition, which may move the elements.
  return transitions_.back();
}

int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::slotFor(const std::string& path, SlotKind kind, const std::string& component) {
  // Two clips that both rotate "arm" get one slot; a position track on "arm" gets another.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].kind == kind && slots_[i].path == path && slots_[i].component == component)
      return static_cast<int>(i);
  slots_.push_back({path, kind, component});
  return static_cast<int>(slots_.size()) - 1;
}

bool AnimatorController::finish(std::vector<std::string>* problems) {
  bool ok = true;
  // Checking goes on after a problem, so one call reports as many as it can find.
  auto problem = [&](std::string m) {
    ok = false;
    if (problems) problems->push_back(std::move(m));
  };
  const int n = static_cast<int>(states_.size());
  if (n == 0) problem("a controller needs at least one state");
  // With no states, n is taken as 1, so default state 0 does not add a second message to the one
  // above.
  if (defaultState_ < 0 || defaultState_ >= std::max(n, 1)) problem("default state out of range");

  for (AnimTransition& t : transitions_) {
    if ((t.from != AnimTransition::kAnyState && (t.from < 0 || t.from >= n)) || t.to < 0 || t.to >= n) {
      problem("transition between unknown states");
      continue;
    }
    for (const auto& p : t.pending) {
      int idx = findParameter(p.param);
      if (idx < 0) {
        problem(fmt::format("unknown parameter '{}'", p.param));
        continue;
      }
      AnimParamType type = params_[static_cast<size_t>(idx)].type;
      bool flag = p.mode == ConditionMode::If || p.mode == ConditionMode::IfNot;
      if (type == AnimParamType::Trigger && p.mode != ConditionMode::If)
        problem(fmt::format("trigger '{}' can only be tested for being set", p.param));
      else if (type == AnimParamType::Bool && !flag)
        problem(fmt::format("bool '{}' is tested with if / ifNot", p.param));
      else if (type == AnimParamType::Float &&
               (flag || p.mode == ConditionMode::Equals || p.mode == ConditionMode::NotEqual))
        problem(fmt::format("float '{}' is compared with greater / less", p.param));
      else if (type == AnimParamType::Int && flag)
        problem(fmt::format("int '{}' is compared with greater / less / equals / notEqual", p.param));
      // Also added after a type problem, which keeps the empty-conditions message below from
      // appearing for the same mistake.
      t.conditions.push_back({idx, p.mode, p.threshold});
    }
    // A second finish() would otherwise append the same conditions again.
    t.pending.clear();
    // With neither, the transition would be taken at the first check.
    if (t.conditions.empty() && !t.hasExitTime) problem("a transition needs a condition or an exit time");
  }

  for (AnimState& s : states_) {
    // Rebuilt from nothing so that entry i matches track i of the clip; the player pairs them by
    // index.
    s.transformSlots.clear();
    s.activeSlots.clear();
    s.enableSlots.clear();
    s.colorSlots.clear();
    if (!s.clip) continue;
    for (const auto& tr : s.clip->transforms) {
      SlotKind k = tr.property == TransformProperty::Position   ? SlotKind::Position
                   : tr.property == TransformProperty::Rotation ? SlotKind::Rotation
                                                                : SlotKind::Scale;
      s.transformSlots.push_back(slotFor(tr.path, k, {}));
    }
    for (const auto& tr : s.clip->actives) s.activeSlots.push_back(slotFor(tr.path, SlotKind::Active, {}));
    for (const auto& tr : s.clip->enables)
      s.enableSlots.push_back(slotFor(tr.path, SlotKind::Enabled, tr.component));
    for (const auto& tr : s.clip->colors) s.colorSlots.push_back(slotFor(tr.path, SlotKind::Color, {}));
  }
  return ok;
}

}  // namespace rf
