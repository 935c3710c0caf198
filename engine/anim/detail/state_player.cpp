/*
 * Plays the states of a controller and writes the result to the bound objects. Each advance()
 * enters a requested or default state, moves time on, sends the events passed, takes at most one
 * transition, then samples and applies the pose. Values go into per-slot arrays first, so that two
 * states can be blended before any object is written. Events run arbitrary code, so serial_
 * changes with every state request, state entry or controller change, and the code compares it to
 * notice that its ground has shifted.
 */
#include "engine/anim/detail/state_player.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_hooks.h"
#include "engine/anim/detail/anim_binding.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace rf::detail {
namespace {
// Slots of every kind share vec4 storage. The quat constructor takes w first, hence the
// reordering.
vec4 toVec4(const quat& q) { return vec4(q.x, q.y, q.z, q.w); }
quat toQuat(const vec4& v) { return quat(v.w, v.x, v.y, v.z); }
}  // namespace

void StatePlayer::setController(std::shared_ptr<const AnimatorController> c) {
  ctrl_ = std::move(c);
  params_.clear();
  // -1 makes the next advance() enter the default state at time 0.
  current_ = -1;
  pendingState_ = -1;
  fading_ = false;
  bindDirty_ = true;
  ++serial_;
  if (!ctrl_) return;
  for (const AnimParam& p : ctrl_->parameters()) params_.push_back(p.defaultValue);
  // All pose arrays are indexed by slot, so they must be resized with the controller.
  const size_t n = ctrl_->slots().size();
  poseA_.assign(n, vec4(0));
  poseB_.assign(n, vec4(0));
  setA_.assign(n, 0);
  setB_.assign(n, 0);
}

void StatePlayer::requestState(int state, float normalizedTime, float fade) {
  pendingState_ = state;
  pendingTime_ = std::isfinite(normalizedTime) ? normalizedTime : 0;
  // A negative or non-finite fade becomes a hard cut.
  pendingFade_ = std::isfinite(fade) && fade > 0 ? fade : 0;
  // When an event makes the request, this stops the remaining events and the transition check of
  // the current update.
  ++serial_;
}

int StatePlayer::currentState() const {
  if (!ctrl_) return -1;
  // A request counts as current before it is entered, and the default state does before the first
  // update.
  return pendingState_ >= 0 ? pendingState_ : current_ >= 0 ? current_ : ctrl_->defaultState();
}

float StatePlayer::normalizedTime() const {
  if (!ctrl_ || current_ < 0) return 0;
  const AnimState& s = ctrl_->states()[static_cast<size_t>(current_)];
  if (!s.clip) return 0;
  const float len = s.clip->length();
  // stateTime_ is never wrapped, so 5 s into a looping 2 s clip gives 2.5. A zero-length clip
  // counts as finished.
  return len > 0 ? static_cast<float>(stateTime_ / len) : 1.0f;
}

void StatePlayer::bind(Component& owner) {
  // Cleared even if objects are missing, so each is warned about once per bind instead of every
  // update.
  bindDirty_ = false;
  const auto& slots = ctrl_->slots();
  // Slots left null are skipped by sampling and applying.
  slotObjects_.assign(slots.size(), nullptr);
  slotComponents_.assign(slots.size(), nullptr);
  GameObject& root = *owner.gameObject();
  for (size_t i = 0; i < slots.size(); ++i) {
    GameObject* g = findAnimTarget(root, slots[i].path);
    if (!g) {
      log::warn("animation '{}' on '{}': no object at '{}'", ctrl_->name(), root.name(), slots[i].path);
      continue;
    }
    slotObjects_[i] = g;
    if (slots[i].kind == SlotKind::Enabled) {
      Component* c = findComponentByTypeName(*g, slots[i].component);
      if (!c)
        log::warn("animation '{}' on '{}': no {} on '{}'", ctrl_->name(), root.name(), slots[i].component,
                  slots[i].path);
      slotComponents_[i] = c;
    }
  }
}

void StatePlayer::enter(int state, double time) {
  current_ = state;
  stateTime_ = time;
  // Lets the next update include its start time, without which events at the entry time would be
  // missed.
  includeStart_ = true;
  ++serial_;
}

void StatePlayer::startFade(float seconds) {
  // Must run before enter(), since it copies the state and time being left. A fade started during
  // another replaces it, and the older source state is dropped.
  if (seconds > 0 && current_ >= 0) {
    fading_ = true;
    fromState_ = current_;
    fromTime_ = stateTime_;
    fadeElapsed_ = 0;
    fadeDuration_ = seconds;
  } else {
    fading_ = false;
  }
}

double StatePlayer::clipTime(const AnimState& s, double t) const {
  const float len = s.clip ? s.clip->length() : 0;
  if (len <= 0) return 0;
  if (s.clip->loop) {
    // fmod keeps the sign of t, so -0.5 s in a 2 s clip gives -0.5 and is moved to 1.5.
    double u = std::fmod(t, static_cast<double>(len));
    return u < 0 ? u + len : u;
  }
  // A clip that does not loop holds its last pose.
  return std::min(t, static_cast<double>(len));
}

bool StatePlayer::fireEvents(Component& owner, const AnimState& s, double from, double to, bool includeFrom) {
  // Time running backwards sends no events.
  if (!s.clip || s.clip->events.empty() || to < from) return true;
  Ref<Component> self(&owner);
  const AnimatorController* ctrl = ctrl_.get();
  const unsigned serial = serial_;
  const auto& evs = s.clip->events;
  const double len = s.clip->length();
  // The window leaves out its start, so an event at 1.0 is sent by the step 0.9 to 1.0 and not
  // again by 1.0 to 1.1. On entry the start is included.
  auto due = [&](double at) { return (includeFrom ? at >= from : at > from) && at <= to; };
  auto send = [&](const AnimationEvent& e) {
    if (sendAnimationEvent(*owner.gameObject(), e) == 0)
      log::warn("animation event '{}' of clip '{}' on '{}' has no receiver", e.method, s.clip->name,
                owner.name());
    // Stop when the event changed the state or controller, or switched the owner off.
    return self && serial == serial_ && ctrl == ctrl_.get() && owner.isActiveAndEnabled();
  };
  if (!s.clip->loop || len <= 0) {
    for (const auto& e : evs)
      if (due(e.time) && !send(e)) return false;
    return true;
  }
  // Looping: event e is due at e + k * len for every cycle k the window reaches.
  long k0 = static_cast<long>(std::floor(from / len)), k1 = static_cast<long>(std::floor(to / len));
  // With a 1 s clip and a step from 0 to 100, k0 becomes 84, and only cycles 84 to 100 are looked
  // at.
  if (k1 - k0 > 16) k0 = k1 - 16;  // a huge step sends at most a few cycles
  // For a 2 s clip with an event at 0.5 and a step from 3.9 to 4.6, k runs from 1 to 2: 2.5 lies
  // outside the window, 4.5 is sent.
  for (long k = std::max(k0, 0L); k <= k1; ++k)
    for (const auto& e : evs)
      if (due(e.time + static_cast<double>(k) * len) && !send(e)) return false;
  return true;
}

bool StatePlayer::transitionDue(const AnimTransition& t, double prevTime, double time,
                                bool includeStart) const {
  // All conditions must hold; with none, the exit time alone decides.
  for (const auto& c : t.conditions) {
    float v = params_[static_cast<size_t>(c.param)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  if (!t.hasExitTime) return true;
  const AnimState& s = ctrl_->states()[static_cast<size_t>(current_)];
  const double len = s.clip ? s.clip->length() : 0;
  if (len <= 0) return true;  // an empty or zero-length state is over at once
  const double n0 = prevTime / len, n1 = time / len;
  // Stays true once passed, so a condition that turns true later can still take the transition.
  if (!s.clip->loop) return n1 >= t.exitTime;
  // Looping: due when playback passes exitTime + k (k = 0 only for exit times >= 1).
  double k = std::max(0.0, std::ceil(n0 - t.exitTime));
  // An exit time of 1 or more is met once, not each cycle. Below 1 it repeats: for 0.75 and a step
  // from 0.9 to 1.8, k is 1 and the transition is due at 1.75.
  if (t.exitTime >= 1 && k > 0) return false;
  double at = t.exitTime + k;
  // The previous update already tested this exact moment as its end, so move on to the next cycle,
  // unless the state was only just entered.
  if (at == n0 && !includeStart) {
    if (t.exitTime >= 1) return false;
    at += 1;
  }
  return at <= n1;
}

void StatePlayer::sampleTransforms(const AnimState& s, double t, std::vector<vec4>& vals,
                                   std::vector<uint8_t>& set) {
  if (!s.clip) return;
  // Objects are only read here. During a fade both states must see the same current values, so
  // writing waits for applyPose().
  const float ct = static_cast<float>(clipTime(s, t));
  const auto& tracks = s.clip->transforms;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto slot = static_cast<size_t>(s.transformSlots[i]);
    GameObject* g = slotObjects_[slot].get();
    if (!g) continue;
    const TransformTrack& tr = tracks[i];
    Transform& x = g->transform();
    switch (tr.property) {
      case TransformProperty::Position:
        vals[slot] = vec4(tr.evaluate(ct, x.localPosition()), 0);
        break;
      case TransformProperty::Scale:
        vals[slot] = vec4(tr.evaluate(ct, x.localScale()), 0);
        break;
      case TransformProperty::Rotation: {
        // The current angles are needed only for an axis without keys, so the conversion from the
        // stored rotation is skipped when all three have some.
        bool full = tr.curves[0].length() && tr.curves[1].length() && tr.curves[2].length();
        vals[slot] = toVec4(math::euler(tr.evaluate(ct, full ? vec3(0) : x.localEulerAngles())));
        break;
      }
    }
    set[slot] = 1;
  }
}

void StatePlayer::applyPose(float blend) {
  const auto& slots = ctrl_->slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    // Neither state drives this slot now, so the object keeps its value.
    if (!setA_[i] && !setB_[i]) continue;
    GameObject* g = slotObjects_[i].get();
    if (!g) continue;
    vec4 v;
    // Blend 0 is pose A and 1 is pose B: x = 0 and x = 4 at 0.25 give 1. A slot that only one
    // state drives takes that value in full, without fading.
    if (setA_[i] && setB_[i])
      v = slots[i].kind == SlotKind::Rotation
              ? toVec4(glm::slerp(toQuat(poseA_[i]), toQuat(poseB_[i]), blend))
              : glm::mix(poseA_[i], poseB_[i], blend);
    else
      v = setA_[i] ? poseA_[i] : poseB_[i];
    Transform& x = g->transform();
    switch (slots[i].kind) {
      case SlotKind::Position:
        x.setLocalPosition(vec3(v));
        break;
      case SlotKind::Scale:
        x.setLocalScale(vec3(v));
        break;
      case SlotKind::Rotation:
        x.setLocalRotation(glm::normalize(toQuat(v)));
        break;
      // The other kinds are switched or coloured in applyDiscrete().
      default:
        break;
    }
  }
}

void StatePlayer::applyDiscrete(const AnimState& s, double t) {
  if (!s.clip) return;
  // On/off and colour tracks come from the current state alone, even during a fade.
  const float ct = static_cast<float>(clipTime(s, t));
  const AnimationClip& c = *s.clip;
  for (size_t i = 0; i < c.enables.size(); ++i)
    if (Component* comp = slotComponents_[static_cast<size_t>(s.enableSlots[i])].get()) {
      bool v = evaluateSteps(c.enables[i].keys, ct);
      // Called only on a change, not every update.
      if (comp->enabled() != v) comp->setEnabled(v);
    }
  for (size_t i = 0; i < c.colors.size(); ++i)
    if (GameObject* g = slotObjects_[static_cast<size_t>(s.colorSlots[i])].get())
      applyMaterialColor(*g, c.colors[i].evaluate(ct));
  // Active flags last: deactivating may switch the player off.
  for (size_t i = 0; i < c.actives.size(); ++i)
    if (GameObject* g = slotObjects_[static_cast<size_t>(s.activeSlots[i])].get()) {
      bool v = evaluateSteps(c.actives[i].keys, ct);
      if (g->activeSelf() != v) g->setActive(v);
    }
}

bool StatePlayer::advance(Component& owner, float dt) {
  // True, so that the caller still runs its IK without a controller.
  if (!ctrl_) return true;
  if (bindDirty_) bind(owner);
  const auto& states = ctrl_->states();
  if (pendingState_ >= 0) {
    const int s = pendingState_;
    // Cleared before events run, so a request made by one of them survives to the next update.
    pendingState_ = -1;
    startFade(pendingFade_);
    const AnimState& st = states[static_cast<size_t>(s)];
    // Normalised time becomes seconds: 0.5 in a 4 s clip starts at 2 s.
    enter(s, st.clip ? static_cast<double>(pendingTime_) * st.clip->length() : 0);
    dt = 0;  // the jump is this update's step
  }
  if (current_ < 0) {
    enter(ctrl_->defaultState(), 0);
    dt = 0;
  }

  const AnimState& s = states[static_cast<size_t>(current_)];
  const double prev = stateTime_;
  stateTime_ += static_cast<double>(dt) * s.speed;
  if (fading_) {
    fromTime_ += static_cast<double>(dt) * states[static_cast<size_t>(fromState_)].speed;
    // dt already carries the animator's speed, so fades slow down with it, but not with a state's
    // own speed.
    fadeElapsed_ += dt;
    if (fadeElapsed_ >= fadeDuration_) fading_ = false;
  }

  Ref<Component> self(&owner);
  const AnimatorController* ctrl = ctrl_.get();
  const unsigned serial = serial_;
  const bool includeStart = includeStart_;
  // Used up by this update; later ones leave out their start time.
  includeStart_ = false;
  if (!fireEvents(owner, s, prev, stateTime_, includeStart)) {
    // If the controller was replaced, s and states refer to the old one and must not be used
    // further. If an event only asked for a state, carry on and pose the present one.
    if (!self || !owner.isActiveAndEnabled() || ctrl_.get() != ctrl) return false;
  }
  // After a state request, transitions are not checked, so they cannot compete with it.
  if (serial == serial_) {
    // One transition per update: from-any ones first, then the current state's own.
    const AnimTransition* taken = nullptr;
    for (int pass = 0; pass < 2 && !taken; ++pass)
      for (const AnimTransition& t : ctrl_->transitions()) {
        const bool fromAny = t.from == AnimTransition::kAnyState;
        if (pass == 0 ? !fromAny : t.from != current_) continue;
        if (fromAny && t.to == current_ && !t.canTransitionToSelf) continue;
        if (transitionDue(t, prev, stateTime_, includeStart)) {
          taken = &t;
          break;
        }
      }
    if (taken) {
      // Only triggers tested by the taken transition are lowered; others stay set for later
      // updates.
      for (const auto& c : taken->conditions)
        if (ctrl_->parameters()[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
          params_[static_cast<size_t>(c.param)] = 0;
      startFade(taken->duration);
      // Its events at time 0 are sent by the next update, as this one's have already run.
      enter(taken->to, 0);
    }
  }
  // (A state asked for by an event starts at the next update.)

  const AnimState& cur = states[static_cast<size_t>(current_)];
  // The pose arrays keep old values, so these flags alone say which slots were sampled now.
  std::fill(setA_.begin(), setA_.end(), 0);
  std::fill(setB_.begin(), setB_.end(), 0);
  float blend = 1;
  if (fading_) {
    sampleTransforms(states[static_cast<size_t>(fromState_)], fromTime_, poseA_, setA_);
    sampleTransforms(cur, stateTime_, poseB_, setB_);
    // 0 in the update that starts a fade, so the old pose still shows; 0.25 s into a 0.5 s fade it
    // is 0.5.
    blend = fadeDuration_ > 0 ? math::clamp01(fadeElapsed_ / fadeDuration_) : 1;
  } else {
    sampleTransforms(cur, stateTime_, poseA_, setA_);
  }
  applyPose(blend);
  applyDiscrete(cur, stateTime_);
  // Checked again because the discrete tracks may have switched the owner off.
  return self && owner.isActiveAndEnabled();
}

}  // namespace rf::detail
