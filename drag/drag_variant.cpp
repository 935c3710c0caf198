/*
 * Runs the drag pass the variants share: it turns the pointer into world points, picks a part when
 * a touch starts, resets on release and, while held, passes the picked part's position to the
 * derived class's force step. What carries over between frames is the picker's closestDistance
 * together with ifbuttonIsJustDown and isSoftBodyPicked. start() fetches the pickers and the
 * camera that the pass relies on.
 */
#include "drag/drag_variant.h"

#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "drag/drag_support.h"
#include "game/game_manager.h"

namespace {

using drag_support::fingerIcon;
using drag_support::particleDistance;
using drag_support::setActive;
using drag_support::settingsShown;

rf::Collider* colliderOf(rf::Transform* t) { return t ? t->gameObject()->getComponent<rf::Collider>() : nullptr; }

}  // namespace

void DragVariant::start() {
  // A line found on the object or its children replaces an assigned one; the assigned one stays
  // only when none is found.
  if (auto* line = gameObject()->getComponentInChildren<rf::LineRenderer>()) lineDrawer = line;
  if (lineDrawer) lineDrawer->setEnabled(false);
  setActive(fingerIcon(), false);
  selectNearestJoint = gameObject()->getComponent<NearestJointPicker>();
  selectNearestSoft = gameObject()->getComponent<NearestSoftSelect>();
  if (!mainCamera) mainCamera = rf::Camera::main();
  if (!mainCamera) rf::log::warn("drag controller on '{}': no mainCamera; touches cannot reach the world", name());
  if (!selectNearestJoint) rf::log::warn("drag controller on '{}': no NearestJointPicker on the object", name());
}

rf::vec3 DragVariant::pointerWorld(rf::vec2 px, float depth) const {
  if (!mainCamera) return rf::vec3(0.0f);
  return mainCamera->screenToWorldPoint(rf::vec3(px.x, px.y, depth));
}

void DragVariant::run() {
  const rf::vec2 pointer = rf::Input::mousePosition();
  currentMousePosition = rf::vec3(pointer, 0.0f);
  currentMousePositionWithRespToWorld = pointerWorld(pointer, cameraDistanceFromx);
  NearestJointPicker* picker = selectNearestJoint.get();

  if (rf::Input::getMouseButtonDown(0)) {
    // Comes before startDepth() is asked, so a variant's hook can still affect the depth used for
    // startPos.
    onTouchStart();
    startTouchPosition = pointer;
    startPos = pointerWorld(pointer, startDepth());
    // On a 1080 pixel high screen the touch must start above y = 108. A refused touch has still
    // updated startTouchPosition and startPos, but makes no new pick.
    if (startTouchPosition.y > 0.1f * static_cast<float>(rf::Screen::height()) && !settingsShown() && picker) {
      picker->nearest(startPos);
      if (softParticlePicker) {
        const std::optional<float> soft = particleDistance(*softParticlePicker);
        if (soft && picker->closestDistance > *soft) isSoftBodyPicked = true;
      }
      ifbuttonIsJustDown = true;
    }
  }

  isPicked = rf::Input::getMouseButton(0);

  if (rf::Input::getMouseButtonUp(0)) {
    if (selectNearestSoft) selectNearestSoft->nearestParticleIndex = -1;
    // A distance this large fails the reach test in the held step, so a later touch that is
    // refused does not pull the part picked before. ifbuttonIsJustDown cannot prevent that, as it
    // stays set after a release.
    if (picker) picker->closestDistance = kReleasedDistance;
    hideLineAndIcon();
    if (puppet) puppet->pinWeight = kRelaxedPin;
    if (istheretwoBody && puppet1) puppet1->pinWeight = kRelaxedPin;
    ifbuttonIsJustDown = true;
    forceMagnitude = 0;
    isSoftBodyPicked = false;
    onRelease();
  }

  // Follows the touch-start block so that a new pick is pulled in the same frame.
  if (isPicked && !isSoftBodyPicked && ifbuttonIsJustDown && picker && holds()) {
    rf::Collider* picked = picker->closestCollider.get();
    if (picked && picker->closestDistance < distanceAllowedForLine) {
      forceStep(picked->transform().position());
      afterForceStep();
    }
    // Runs for a hold even when no part is within reach.
    heldPins();
  }

  // Done last, so an icon shown during the force step is already under the pointer this frame.
  rf::GameObject* icon = fingerIcon();
  if (icon && icon->activeInHierarchy())
    if (auto* rect = icon->getComponent<rf::RectTransform>()) rect->setPosition(pointer);
}

rf::vec3 DragVariant::towardFinger(rf::vec3 part, float* length) const {
  const rf::vec3 d = currentMousePositionWithRespToWorld - part;
  *length = rf::math::magnitude(d);
  // A finger practically on the part gives a zero direction instead of a division by almost
  // nothing; the length is reported either way. An offset of (3, 4, 0) gives length 5 and
  // direction (0.6, 0.8, 0).
  return *length > rf::kNormalizeEpsilon ? d / *length : rf::vec3(0.0f);
}

void DragVariant::drawLine(rf::vec3 part) {
  // With a line, the icon is switched on only as the line goes from hidden to shown; without one,
  // each call switches it on.
  if (lineDrawer && !lineDrawer->enabled()) {
    lineDrawer->setEnabled(true);
    setActive(fingerIcon(), true);
  } else if (!lineDrawer) {
    setActive(fingerIcon(), true);
  }
  if (lineDrawer) {
    lineDrawer->setPosition(0, part);
    lineDrawer->setPosition(1, currentMousePositionWithRespToWorld);
  }
}

void DragVariant::push(rf::Rigidbody* body, rf::vec3 force) {
  // In a 0.02 s frame the factor is 20, so a force of 100 is applied as 2000.
  if (body) body->addForce(force * rf::Time::deltaTime() * 1000.0f, rf::ForceMode::Force);
}

bool DragVariant::pullHand(rf::vec3 u, float magnitude) {
  // The picker and its collider are used unchecked here: call this only from a force step, which
  // run() reaches after testing both.
  NearestJointPicker* picker = selectNearestJoint.get();
  rf::Collider* picked = picker->closestCollider.get();
  const std::string& name = picked->gameObject()->name();
  if (name != "hand.l" && name != "hand.r") return false;
  rf::Transform* parent = picked->transform().parent();
  rf::Collider* arm = colliderOf(parent);
  rf::Collider* upper = arm ? colliderOf(parent->parent()) : nullptr;
  rf::Rigidbody* target = upper ? upper->attachedRigidbody() : nullptr;
  // True means the hand case is settled, so the caller can tell it from a part that is not a hand.
  if (!target) return true;  // a hand without its arm pulls nothing
  push(target, u * magnitude * 1.2f);
  // The hand itself gets the bare direction, without the frame scaling in push(). For magnitude
  // 100 and a 0.02 s frame, the arm body gets 2400 and the hand 1.
  if (rf::Rigidbody* hand = picker->closestBody.get()) hand->addForce(u, rf::ForceMode::Force);
  return true;
}

void DragVariant::twoFigurePins(float chosen) {
  // The chosen figure goes limp and the other is relaxed; a value other than exactly 1 or 2 leaves
  // both pins as they were.
  if (chosen == 1) {
    if (puppet) puppet->pinWeight = kLimpPin;
    if (puppet1) puppet1->pinWeight = kRelaxedPin;
  } else if (chosen == 2) {
    if (puppet1) puppet1->pinWeight = kLimpPin;
    if (puppet) puppet->pinWeight = kRelaxedPin;
  }
}

void DragVariant::hideLineAndIcon() {
  if (lineDrawer) lineDrawer->setEnabled(false);
  setActive(fingerIcon(), false);
}
