#pragma once
// DragVariant: what forcePoint1, forcePointSoftZo and forcePointNotForce share with each
// other (and, field by field, with forcePointZo): the joint picker on the same object,
// the line, the finger icon, one or two puppets and the soft-body preference. They differ
// in when the pass runs, the force law and the pin weights while held.
//
// Frame pass (run() from the variant's update or lateUpdate):
//  1. pointer screen point and world point (cameraDistanceFromx in front of mainCamera);
//  2. touch start: startTouchPosition, startPos at startDepth(); only when the touch is
//     above the bottom tenth of the screen and the settings window is hidden: the joint
//     pick, isSoftBodyPicked when the particle picker's closestDistance is below the
//     joint's, and ifbuttonIsJustDown. No pointer-over-interface test;
//  3. release: soft particle index -1, the picker's distance to the largest float, line
//     and icon hidden, puppet (and puppet1 with two figures) pin 0.55, ifbuttonIsJustDown
//     set, isSoftBodyPicked cleared (and the variant's own release);
//  4. held, no soft pick, after the first touch start or release (and holds()): a pick
//     within distanceAllowedForLine gets forceStep(its object's position); then heldPins();
//  5. the finger icon follows the pointer.
// Forces are continuous forces over the frame: F x frame seconds x 1000.
#include <string>

#include "drag/nearest_joint_picker.h"
#include "drag/nearest_soft_select.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"

namespace rf {
class Rigidbody;
}

class DragVariant : public rf::Behaviour {
 public:
  static constexpr float kReleasedDistance = 3.4028235e38f;  // the largest finite float
  static constexpr float kLimpPin = 0.01f;
  static constexpr float kRelaxedPin = 0.55f;

  rf::vec3 startPos{0.0f};
  rf::Ref<NearestJointPicker> selectNearestJoint;
  rf::Ref<NearestSoftSelect> selectNearestSoft;
  float springForce = 1000000;
  rf::Ref<rf::Camera> mainCamera;
  float forceMagnitude = 0;
  float dampingFactor = 20;
  rf::vec2 startTouchPosition{0.0f};
  rf::vec3 currentMousePosition{0.0f};
  rf::vec3 currentMousePositionWithRespToWorld{0.0f};
  rf::Ref<rf::LineRenderer> lineDrawer;
  rf::Ref<rf::Puppet> puppet;
  rf::Ref<rf::Puppet> puppet1;
  bool isSoftBodyPicked = false;
  float cameraDistanceFromx = 10;
  bool istheretwoBody = false;
  rf::Ref<rf::Component> softParticlePicker;  // its registered "closestDistance" is read
  float distanceAllowedForLine = 5;
  bool ifbuttonIsJustDown = false;
  bool isPicked = false;

  void start() override;
  void PickUpSoft() { isSoftBodyPicked = true; }
  void dropSoft() { isSoftBodyPicked = false; }

  template <class T>
  static void reflectShared(rf::TypeBuilder<T>& t);

 protected:
  void run();
  virtual float startDepth() const { return 10; }
  virtual void onTouchStart() {}
  virtual void onRelease() {}
  virtual bool holds() const { return true; }
  virtual void forceStep(rf::vec3 partPosition) = 0;
  virtual void afterForceStep() {}
  virtual void heldPins() {}

  // Shared pieces of the force steps.
  void drawLine(rf::vec3 part);
  // forcePoint1's hand rule: u x magnitude x 1.2 to the body two colliders up the arm,
  // then u itself to the picked body. False when the picked part is not a hand.
  bool pullHand(rf::vec3 u, float magnitude);
  static void push(rf::Rigidbody* body, rf::vec3 force);  // continuous, x frame x 1000
  rf::vec3 towardFinger(rf::vec3 part, float* length) const;
  // The two-figure rows of the held pin table, shared by forcePoint1 and forcePointSoftZo.
  void twoFigurePins(float chosen);

 private:
  rf::vec3 pointerWorld(rf::vec2 px, float depth) const;
  void hideLineAndIcon();
};

template <class T>
void DragVariant::reflectShared(rf::TypeBuilder<T>& t) {
  t.field("startPos", &DragVariant::startPos)
      .field("selectNearestJoint", &DragVariant::selectNearestJoint)
      .field("selectNearestSoft", &DragVariant::selectNearestSoft)
      .field("springForce", &DragVariant::springForce)
      .field("mainCamera", &DragVariant::mainCamera)
      .field("forceMagnitude", &DragVariant::forceMagnitude)
      .field("dampingFactor", &DragVariant::dampingFactor)
      .field("startTouchPosition", &DragVariant::startTouchPosition)
      .field("currentMousePosition", &DragVariant::currentMousePosition)
      .field("currentMousePositionWithRespToWorld", &DragVariant::currentMousePositionWithRespToWorld)
      .field("lineDrawer", &DragVariant::lineDrawer)
      .field("puppet", &DragVariant::puppet)
      .field("puppet1", &DragVariant::puppet1)
      .field("isSoftBodyPicked", &DragVariant::isSoftBodyPicked)
      .field("cameraDistanceFromx", &DragVariant::cameraDistanceFromx)
      .field("istheretwoBody", &DragVariant::istheretwoBody)
      .field("softParticlePicker", &DragVariant::softParticlePicker)
      .field("distanceAllowedForLine", &DragVariant::distanceAllowedForLine)
      .field("ifbuttonIsJustDown", &DragVariant::ifbuttonIsJustDown)
      .field("isPicked", &DragVariant::isPicked)
      .method("PickUpSoft", &DragVariant::PickUpSoft)
      .method("dropSoft", &DragVariant::dropSoft);
}
