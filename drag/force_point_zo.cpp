/*
 * Splits a drag between the frame update and the physics step. update() samples the pointer, runs
 * the picker at a touch start and undoes the drag at release; fixedUpdate() reads the stored
 * finger point and pick, pulls the part, measures how still the finger is and then sets the pin
 * weights. The picker's closestDistance is the gate between the two: release raises it beyond
 * reach, and the next pick lowers it. Stillness measured in one step changes the pull of the next.
 */
#include "drag/force_point_zo.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "drag/drag_support.h"
#include "game/game_manager.h"
#include "game/shop_manager.h"
#include "game/utils.h"

namespace {

using drag_support::fingerIcon;
using drag_support::particleDistance;
using drag_support::setActive;
using drag_support::settingsShown;

// Of the figure's connected limbs, newtons.
float weightOf(const rf::Puppet* p) {
  // A null puppet, or one with no connected bodies, gives 0. Otherwise the masses are summed first
  // and multiplied by gravity once, so 70 kg under a gravity of 10 gives 700.
  float kg = 0;
  if (p)
    for (int i = 0; i < p->muscleCount(); ++i)
      if (const rf::Rigidbody* rb = p->muscle(i).body.get(); rb && p->muscle(i).connected) kg += rb->mass();
  return kg * rf::math::magnitude(rf::Physics::gravity());
}

// Accepts null, so a caller can pass a parent or grandparent that may not exist.
rf::Rigidbody* bodyOfCollider(rf::Transform* t) {
  if (!t) return nullptr;
  rf::Collider* c = t->gameObject()->getComponent<rf::Collider>();
  return c ? c->attachedRigidbody() : nullptr;
}

bool isHand(const std::string& name) { return name == "hand.l" || name == "hand.r"; }

bool hasCollider(rf::Transform* t) { return t && t->gameObject()->getComponent<rf::Collider>(); }

}  // namespace

void forcePointZo::start() {
  // Replaces whatever springForce was set to, so a custom value survives only with
  // setStandardValue off.
  if (setStandardValue) springForce = utils::springForce;
  // A line renderer found on this object or its children replaces an assigned one; the assigned
  // one stays if none is found.
  if (auto* line = gameObject()->getComponentInChildren<rf::LineRenderer>()) lineDrawer = line;
  if (lineDrawer) lineDrawer->setEnabled(false);
  setActive(fingerIcon(), false);
  selectNearestJoint = gameObject()->getComponent<NearestJointPicker>();
  selectNearestSoft = gameObject()->getComponent<NearestSoftSelect>();
  if (!mainCamera) mainCamera = rf::Camera::main();
  if (!mainCamera)
    rf::log::warn("forcePointZo on '{}': no mainCamera; touches cannot reach the world", name());
  if (!selectNearestJoint) rf::log::warn("forcePointZo on '{}': no NearestJointPicker on the object", name());
}

rf::vec3 forcePointZo::pointerWorld(rf::vec2 px) const {
  // Without a camera every pointer position maps to the world origin.
  if (!mainCamera) return rf::vec3(0.0f);
  return mainCamera->screenToWorldPoint(rf::vec3(px.x, px.y, cameraDistanceFromx));
}

void forcePointZo::update() {
  const rf::vec2 pointer = rf::Input::mousePosition();
  currentMousePosition = rf::vec3(pointer, 0.0f);
  // Worked out again every frame, so a finger resting on the glass still moves in the world when
  // the camera moves.
  currentMousePositionWithRespToWorld = pointerWorld(pointer);
  NearestJointPicker* picker = selectNearestJoint.get();

  if (rf::Input::getMouseButtonDown(0) && !ShopManager::IsPointerOverUIObject()) {
    startTouchPosition = pointer;
    startPos = currentMousePositionWithRespToWorld;
    if (picker) {
      picker->nearest(startPos);
      // The soft-body test needs a touch above the lowest tenth of the screen: on a height of 1080
      // pixels, y must exceed 108. The figure pick above it has no such limit.
      if (startTouchPosition.y > 0.1f * static_cast<float>(rf::Screen::height()) && !settingsShown() &&
          softParticlePicker) {
        const std::optional<float> soft = particleDistance(*softParticlePicker);
        if (soft && picker->closestDistance > *soft) isSoftBodyPicked = true;
      }
    }
  }

  // This is also true for a touch that began over the interface. If such a finger slides off it,
  // the released distance, or an empty collider before the first pick, keeps fixedUpdate from
  // pulling.
  isPicked = rf::Input::getMouseButton(0);

  if (rf::Input::getMouseButtonUp(0)) {
    if (selectNearestSoft) selectNearestSoft->nearestParticleIndex = -1;
    if (picker) picker->closestDistance = kReleasedDistance;
    hideLineAndIcon();
    const float released = noback ? 1.0f : kRelaxedPin;
    if (!donegoback && puppet) puppet->pinWeight = released;
    if (istheretwoBody && puppet1) puppet1->pinWeight = released;
    // The picker keeps its old number when a search finds nothing, and setPinWeights runs even
    // then. Clearing it here keeps a later empty touch from making the last figure limp.
    if (picker) picker->choosenRagdoll = 0;
    forceMagnitude = 0;
    isSoftBodyPicked = false;
    unsteady();
  }

  rf::GameObject* icon = fingerIcon();
  if (icon && icon->activeInHierarchy())
    if (auto* rect = icon->getComponent<rf::RectTransform>()) rect->setPosition(pointer);
}

void forcePointZo::fixedUpdate() {
  // Leaving here also skips setPinWeights, so the weights stay as they were last written while the
  // finger is over the interface.
  if (!isPicked || ShopManager::IsPointerOverUIObject()) return unsteady();
  NearestJointPicker* picker = selectNearestJoint.get();
  if (!picker) return;
  if (picker->closestCollider && picker->closestDistance < distanceAllowedForLine) {
    applyforceToDoll(picker->closestCollider->transform().position());
    // Runs after the pull, so applyforceToDoll works with the stillness measured up to the step
    // before.
    steady(rf::Time::fixedDeltaTime());
  } else {
    unsteady();
  }
  // Applies to picks out of reach too: with a limit of 5, a figure part picked 8 units away is not
  // pulled, yet its figure goes limp.
  setPinWeights();
}

void forcePointZo::steady(float dt) {
  const rf::vec3 finger = currentMousePositionWithRespToWorld;
  // The speed limit becomes a distance per step: 0.2 x 0.02 s allows 0.004 units. One larger move
  // restarts the count from 0, and the first step after unsteady() counts as moving because
  // lastFinger_ is stale.
  const bool still = tracking_ && rf::math::magnitude(finger - lastFinger_) <= kStillSpeed * dt;
  stillTime_ = still ? stillTime_ + dt : 0.0f;
  lastFinger_ = finger;
  tracking_ = true;
  rf::Puppet* held = heldPuppet();
  // The figure that is not held is cleared every step, so a change of pick cannot leave both
  // steadied.
  rf::Puppet* other = held == puppet.get() ? puppet1.get() : puppet.get();
  if (held) held->steadied = stillTime_ >= kSteadyAfter;
  if (other) other->steadied = false;
}

rf::Puppet* forcePointZo::heldPuppet() const {
  const float chosen = selectNearestJoint ? selectNearestJoint->choosenRagdoll : 0.0f;
  // Any number but 2 falls to the first puppet, including the 0 of a pick that belongs to no
  // figure.
  return istheretwoBody && chosen == 2 ? puppet1.get() : puppet.get();
}

void forcePointZo::unsteady() {
  // Dropping tracking_ along with the time makes the next hold start afresh instead of comparing
  // with an old finger point.
  stillTime_ = 0;
  tracking_ = false;
  if (puppet) puppet->steadied = false;
  if (puppet1) puppet1->steadied = false;
}

void forcePointZo::setPinWeights() {
  // Needs a picker; fixedUpdate has checked it before calling. With two figures, a number other
  // than 1 or 2 changes no weight.
  const float chosen = selectNearestJoint->choosenRagdoll;
  const float limp = noback ? 1.0f : kLimpPin;
  const float relaxed = noback ? 1.0f : kRelaxedPin;
  if (!istheretwoBody) {
    if (chosen != 0 && puppet) {
      puppet->mappingWeight = 1;
      puppet->pinWeight = kLimpPin;  // a single figure always goes limp, noback or not
    }
    return;
  }
  if (chosen == 1) {
    if (puppet) puppet->mappingWeight = 1, puppet->pinWeight = limp;
    if (puppet1) puppet1->pinWeight = relaxed;
  } else if (chosen == 2) {
    if (puppet) puppet->pinWeight = relaxed;
    if (puppet1) puppet1->pinWeight = limp;
  }
}

void forcePointZo::applyforceToDoll(rf::vec3 nearestcolliderPos) {
  NearestJointPicker* picker = selectNearestJoint.get();
  if (!picker) return;
  // Stored for reading only; the pull below is given the spring constants and both points instead.
  // A stretch of 2 units with springForce 30 stores 60, even when the pick has no body.
  forceMagnitude = rf::math::magnitude(currentMousePositionWithRespToWorld - nearestcolliderPos) * springForce;

  rf::Rigidbody* body = picker->closestBody.get();
  if (!body) return;

  showLineAndIcon();
  if (lineDrawer) {
    lineDrawer->setPosition(0, nearestcolliderPos);
    lineDrawer->setPosition(1, visibleFingerEnd());
  }

  // The force F x step x 1000 is a damped spring on the part, worked out again before
  // every physics substep from where the part is and how fast it goes: once per step,
  // the damping would overshoot on a light limb and shake the whole figure.
  const float perStep = rf::Time::fixedDeltaTime() * 1000.0f;
  // target receives the force, while body stays the picked part whose motion is measured. They
  // differ only when a hand passes its pull up the arm.
  rf::Rigidbody* target = body;
  float scale = 1;
  bool limitDamping = false;
  rf::Collider* picked = picker->closestCollider.get();
  if (picked && isHand(picked->gameObject()->name())) {
    // A hand alone is light: pull the arm up the chain instead.
    rf::Transform* parent = picked->transform().parent();
    if (!hasCollider(parent)) {
      target = picked->attachedRigidbody();
      limitDamping = true;
    } else {
      rf::Rigidbody* upper = bodyOfCollider(parent->parent());
      target = upper ? upper : bodyOfCollider(parent);
    }
    scale = 1.1f;
  }
  if (!target) return;
  // While the finger holds still, damp what the force moves: damped by the hand's
  // speed, a pull on the upper arm pumps the forearm's swing and the figure spins.
  const bool steadied = tracking_ && stillTime_ >= kSteadyAfter;
  // Infinity means no cap, which holds while the finger moves or when steadyPull is 0 or less.
  float maxStretch = std::numeric_limits<float>::infinity();
  const float stiffness = springForce * perStep * scale;
  // Dividing the allowed force by the stiffness turns it into a length. For a weight of 700, 4.5 x
  // 700 = 3150; springForce 30 with a 0.02 s step gives a stiffness of 600, so the stretch counts
  // up to 5.25 units. A hand's 1.1 raises the stiffness to 660 and lowers the cap to about 4.77,
  // keeping the force limit the same. The stiffness test avoids a division by zero.
  if (steadied && steadyPull > 0 && stiffness > 0) maxStretch = steadyPull * weightOf(heldPuppet()) / stiffness;
  target->addSpringPull(*body, nearestcolliderPos, currentMousePositionWithRespToWorld, springForce * perStep,
                        dampingFactor * perStep, scale, limitDamping, steadied && target != body, maxStretch);
}

rf::vec3 forcePointZo::visibleFingerEnd() const {
  // Near the bottom edge the finger's point lies under the floor, which would hide the
  // line's end. Draw it on the same pixel, just in front of the first surface the
  // finger's ray meets; the figure itself does not count (the finger is on it).
  const rf::vec3 finger = currentMousePositionWithRespToWorld;
  if (!mainCamera) return finger;
  const rf::vec3 eye = mainCamera->transform().position();
  const rf::vec3 ray = finger - eye;
  const float length = rf::math::magnitude(ray);
  // A finger point at the eye has no direction, and the divisions below would fail.
  if (length <= rf::kNormalizeEpsilon) return finger;
  rf::RaycastHit hit;
  // The ray ends at the finger's point, so surfaces behind it do not shorten the line.
  if (!rf::Physics::raycast(eye, ray / length, hit, length, rf::Physics::defaultRaycastLayers,
                            rf::QueryTriggers::Ignore))
    return finger;
  if (hit.collider && hit.collider->gameObject()->compareTag("ragdoll")) return finger;
  // A hit at distance 8 puts the end at 7.95. For a hit closer than the lift, the max keeps the
  // end at the eye instead of behind it.
  return eye + ray / length * std::max(0.0f, hit.distance - kLineEndLift);
}

void forcePointZo::showLineAndIcon() {
  // The line's enabled state stands for both, so the icon is switched on once per drag; without a
  // line it is set active on every call.
  if (lineDrawer && lineDrawer->enabled()) return;
  if (lineDrawer) lineDrawer->setEnabled(true);
  setActive(fingerIcon(), true);
}

void forcePointZo::hideLineAndIcon() {
  if (lineDrawer) lineDrawer->setEnabled(false);
  setActive(fingerIcon(), false);
}

void forcePointZo::reflect(rf::TypeBuilder<forcePointZo>& t) {
  // The string names are separate from the C++ names, so renaming a member leaves its registered
  // name unchanged. IsPicked and isPicked are two fields that differ only in case.
  t.field("setStandardValue", &forcePointZo::setStandardValue)
      .field("startPos", &forcePointZo::startPos)
      .field("selectNearestJoint", &forcePointZo::selectNearestJoint)
      .field("selectNearestSoft", &forcePointZo::selectNearestSoft)
      .field("springForce", &forcePointZo::springForce)
      .field("mainCamera", &forcePointZo::mainCamera)
      .field("forceMagnitude", &forcePointZo::forceMagnitude)
      .field("dampingFactor", &forcePointZo::dampingFactor)
      .field("startTouchPosition", &forcePointZo::startTouchPosition)
      .field("currentMousePosition", &forcePointZo::currentMousePosition)
      .field("currentMousePositionWithRespToWorld", &forcePointZo::currentMousePositionWithRespToWorld)
      .field("lineDrawer", &forcePointZo::lineDrawer)
      .field("puppet", &forcePointZo::puppet)
      .field("puppet1", &forcePointZo::puppet1)
      .field("isSoftBodyPicked", &forcePointZo::isSoftBodyPicked)
      .field("cameraDistanceFromx", &forcePointZo::cameraDistanceFromx)
      .field("istheretwoBody", &forcePointZo::istheretwoBody)
      .field("softParticlePicker", &forcePointZo::softParticlePicker)
      .field("distanceAllowedForLine", &forcePointZo::distanceAllowedForLine)
      .field("IsPicked", &forcePointZo::IsPicked)
      .field("isPicked", &forcePointZo::isPicked)
      .field("noback", &forcePointZo::noback)
      .field("donegoback", &forcePointZo::donegoback)
      .method("applyforceToDoll", &forcePointZo::applyforceToDoll)
      .method("PickUpSoft", &forcePointZo::PickUpSoft)
      .method("dropSoft", &forcePointZo::dropSoft);
}
