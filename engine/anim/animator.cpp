/*
 * Runs one object's state machine and bends its limbs onto goals afterwards. Calls that name a
 * parameter or state are turned into indices through the controller and stored in the StatePlayer,
 * which acts on them at the next advance(). Each advance() first undoes the previous IK result,
 * then lets the player write the pose, then gathers goals from the onAnimatorIK callbacks and
 * solves them on top. That order matters, because the clip pose must start from the pre-IK
 * rotations and the solver must start from the finished pose.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_assets.h"
#include "engine/anim/anim_system.h"
#include "engine/anim/detail/anim_binding.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/file_error.h"

namespace rf {
namespace {

// Humanoid bone names of each goal's chain (upper, mid, end), in IKGoal order.
constexpr const char* kChainBones[kIKGoalCount][3] = {
    {"thigh.l", "calf.l", "foot.l"},
    {"thigh.r", "calf.r", "foot.r"},
    {"upperarm.l", "forearm.l", "hand.l"},
    {"upperarm.r", "forearm.r", "hand.r"},
};
// Knees bend forward, elbows back, when a chain is straight.
const vec3 kFallbackBend[kIKGoalCount] = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}};

}  // namespace

Animator::Animator() : player_(std::make_unique<detail::StatePlayer>()) {}
Animator::~Animator() = default;

// The Named wrappers take one std::string, so an animation event can pass its single arg to them;
// play() itself also takes a time.
void Animator::reflect(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller)
      .field("speed", &Animator::speed)
      .method("play", &Animator::playNamed)
      .method("setTrigger", &Animator::setTriggerNamed)
      .method("resetTrigger", &Animator::resetTriggerNamed);
}

void Animator::awake() {
  Engine::current().system<AnimSystem>().add(this);
  // A controller already set from code wins over the asset name. If loading fails, ctrl_ stays
  // null and the animator plays nothing.
  if (!ctrl_ && !controller.empty()) {
    std::vector<FileError> errors;
    auto c = loadAnimatorController(controller.name, errors);
    if (!c)
      log::error("animator on '{}': controller '{}': {}", name(), controller.name, formatErrors(errors));
    else
      setController(std::move(c));
  }
}

void Animator::onDestroy() {}

// Indices looked up in ctrl_ are used on the player's arrays, so both must be given the same
// controller together.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
  ctrl_ = c;
  player_->setController(std::move(c));
}

// ---- parameters -----------------------------------------------------------------

int Animator::param(std::string_view name, AnimParamType expected, bool write) const {
  // -1 stands for no controller as well as an unknown name; callers test for it before indexing.
  int i = ctrl_ ? ctrl_->findParameter(name) : -1;
  if (i < 0) {
    log::warn("animator on '{}': parameter '{}' does not exist", gameObject() ? gameObject()->name() : "",
              name);
    return -1;
  }
  AnimParamType t = ctrl_->parameters()[static_cast<size_t>(i)].type;
  bool flag = t == AnimParamType::Bool || t == AnimParamType::Trigger;
  bool wantFlag = expected == AnimParamType::Bool || expected == AnimParamType::Trigger;
  // Reads may mix the two flag types, writes may not: getBool() on a trigger passes, while
  // setBool() on the same trigger is logged and refused.
  if (t != expected && !(flag && wantFlag && !write)) {
    log::warn("animator on '{}': parameter '{}' is a {}, not a {}", gameObject() ? gameObject()->name() : "",
              name, animParamTypeName(t), animParamTypeName(expected));
    return -1;
  }
  return i;
}

void Animator::setFloat(std::string_view n, float v) {
  // NaN and infinity are dropped and the old value stays; a stored NaN would fail every greater /
  // less test.
  if (int i = param(n, AnimParamType::Float, true); i >= 0 && std::isfinite(v))
    player_->params()[static_cast<size_t>(i)] = v;
}
void Animator::setInteger(std::string_view n, int v) {
  // Parameters are stored as floats, so whole numbers are exact up to 16777216; 16777217 would
  // read back as 16777216.
  if (int i = param(n, AnimParamType::Int, true); i >= 0)
    player_->params()[static_cast<size_t>(i)] = static_cast<float>(v);
}
void Animator::setBool(std::string_view n, bool v) {
  if (int i = param(n, AnimParamType::Bool, true); i >= 0)
    player_->params()[static_cast<size_t>(i)] = v ? 1.0f : 0.0f;
}
// The flag stays up until a transition that tests it is taken or resetTrigger() is called. Setting
// it twice before then counts once.
void Animator::setTrigger(std::string_view n) {
  if (int i = param(n, AnimParamType::Trigger, true); i >= 0) player_->params()[static_cast<size_t>(i)] = 1;
}
void Animator::resetTrigger(std::string_view n) {
  if (int i = param(n, AnimParamType::Trigger, true); i >= 0) player_->params()[static_cast<size_t>(i)] = 0;
}
float Animator::getFloat(std::string_view n) const {
  // A failed lookup returns 0, the same as a real 0; hasParameter() tells the two apart without
  // logging.
  int i = param(n, AnimParamType::Float, false);
  return i >= 0 ? player_->params()[static_cast<size_t>(i)] : 0;
}
int Animator::getInteger(std::string_view n) const {
  int i = param(n, AnimParamType::Int, false);
  return i >= 0 ? static_cast<int>(player_->params()[static_cast<size_t>(i)]) : 0;
}
bool Animator::getBool(std::string_view n) const {
  int i = param(n, AnimParamType::Bool, false);
  return i >= 0 && player_->params()[static_cast<size_t>(i)] != 0;
}
bool Animator::hasParameter(std::string_view n) const { return ctrl_ && ctrl_->findParameter(n) >= 0; }

// ---- states ---------------------------------------------------------------------

bool Animator::play(std::string_view state, float normalizedTime) {
  // Zero seconds makes a hard cut, which also ends a cross-fade already under way.
  return crossFade(state, 0, normalizedTime);
}

bool Animator::crossFade(std::string_view state, float seconds, float normalizedTime) {
  int s = ctrl_ ? ctrl_->findState(state) : -1;
  if (s < 0) {
    log::warn("animator on '{}': no state '{}'", gameObject() ? gameObject()->name() : "", state);
    return false;
  }
  // The request is only stored here, so a second call before the next update replaces the first.
  player_->requestState(s, normalizedTime, seconds);
  return true;
}

std::string_view Animator::currentStateName() const {
  int s = player_->currentState();
  // Negative without a controller, so ctrl_ is not read while null. Otherwise a state just asked
  // for is already reported here, before the update that enters it. The view points into the
  // controller's own string.
  if (s < 0) return {};
  return ctrl_->states()[static_cast<size_t>(s)].name;
}

float Animator::normalizedTime() const { return player_->normalizedTime(); }

void Animator::setIKChain(IKGoal g, Transform* upper, Transform* mid, Transform* end) {
  Goal& G = goal(g);
  Transform* t[3] = {upper, mid, end};
  for (int i = 0; i < 3; ++i) G.bones[i] = t[i] ? t[i]->gameObject() : nullptr;
  // Keeps the lookup by bone name away from this goal. Passing null for a bone therefore switches
  // the goal off, since runIK() skips incomplete chains.
  G.chainSet = true;
  // The saved rotations belong to the previous bones; restoring them would write them onto the new
  // ones.
  G.applied = false;
}

// ---- update ---------------------------------------------------------------------

void Animator::restoreIK() {
  // Without this step, a bone that the clip does not rotate would enter the next solve already
  // bent, and IK would pile up from frame to frame.
  for (Goal& g : goals_) {
    if (!g.applied) continue;
    g.applied = false;
    for (int i = 0; i < 3; ++i)
      if (GameObject* b = g.bones[i].get()) b->transform().setLocalRotation(g.saved[i]);
  }
}

void Animator::addIKListener(Component* c) {
  if (!c || c->gameObject() == gameObject()) return;  // its own components are called anyway
  for (const Ref<Component>& l : ikListeners_)
    if (l.get() == c) return;
  // Refs to destroyed listeners are dropped whenever a new one is added, so the list does not grow
  // with dead entries.
  ikListeners_.erase(std::remove_if(ikListeners_.begin(), ikListeners_.end(), [](const Ref<Component>& l) { return !l; }),
                     ikListeners_.end());
  ikListeners_.emplace_back(c);
}

void Animator::runIK() {
  // A goal nobody sets this frame keeps weight 0 and leaves its limb to the clip. Positions and
  // rotations keep their old values.
  for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0, g.hasHint = false;
  // A callback may destroy or disable this animator; the Ref shows that before another member is
  // touched.
  Ref<Animator> self(this);
  GameObject* go = gameObject();
  // Indexed, with the size read again each time, because a callback may add components.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (c->isActiveAndEnabled() && c->started() && !c->destroyPending()) c->onAnimatorIK(0);
    if (!self || !isActiveAndEnabled()) return;
  }
  for (size_t i = 0; i < ikListeners_.size(); ++i) {
    Component* c = ikListeners_[i].get();
    if (c && c->isActiveAndEnabled() && c->started() && !c->destroyPending()) c->onAnimatorIK(0);
    if (!self || !isActiveAndEnabled()) return;
  }
  // Looked up after the callbacks, so a chain set in the first onAnimatorIK is respected. This
  // happens once: bones not found stay null until rebind().
  if (!ikBonesResolved_) {
    ikBonesResolved_ = true;
    for (int k = 0; k < kIKGoalCount; ++k) {
      if (goals_[k].chainSet) continue;
      for (int i = 0; i < 3; ++i) goals_[k].bones[i] = detail::findAnimTarget(*go, kChainBones[k][i]);
    }
  }
  for (int k = 0; k < kIKGoalCount; ++k) {
    Goal& g = goals_[k];
    if (g.positionWeight <= 0 && g.rotationWeight <= 0) continue;
    GameObject *up = g.bones[0].get(), *mid = g.bones[1].get(), *end = g.bones[2].get();
    if (!up || !mid || !end) continue;
    // All three are saved before anything turns, so restoreIK() can undo the whole chain.
    for (int i = 0; i < 3; ++i) g.saved[i] = g.bones[i]->transform().localRotation();
    g.applied = true;
    if (g.positionWeight > 0) {
      // The weight moves the target, not the result: with the foot at height 0, a goal at 1 and
      // weight 0.25, the solver aims at 0.25.
      vec3 p = glm::mix(end->transform().position(), g.position, g.positionWeight);
      solveTwoBoneIK(up->transform(), mid->transform(), end->transform(), p, g.hasHint ? &g.hint : nullptr,
                     up->transform().rotation() * kFallbackBend[k]);
    }
    // Done after the position solve, because turning the upper bones also turns the end bone. The
    // goal is normalised since slerp needs unit quaternions and callers may pass others.
    if (g.rotationWeight > 0)
      end->transform().setRotation(
          glm::slerp(end->transform().rotation(), glm::normalize(g.rotation), g.rotationWeight));
  }
}

void Animator::advance(float dt) {
  // Returns before restoreIK(), so a disabled animator keeps its last IK pose too.
  if (!isActiveAndEnabled() || !std::isfinite(dt) || dt < 0) return;
  restoreIK();
  // False means that an event or an active track may have destroyed or disabled this animator, or
  // that the controller was replaced, so no member may be used after it.
  if (!player_->advance(*this, dt * speed)) return;
  runIK();
}

}  // namespace rf
