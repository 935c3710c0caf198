#pragma once
// forcePointZo: the player's hand. A touch start picks the nearest figure part
// (NearestJointPicker on the same object); while the finger stays down each physics
// step pulls the part toward the finger with a damped spring, draws a line from the
// part to the finger, shows the finger icon, and makes the grabbed figure limp through
// its puppet's pin weight. Release restores the pin weights and forgets the pick.
//
// Frame: the pointer is placed cameraDistanceFromx units in front of mainCamera.
// Touches that start over an interface element pick nothing. The line's finger end is
// drawn on the finger's pixel in front of the first surface (not the figure) that the
// finger's ray meets before the finger's point, so it stays visible where that point
// lies under the floor; the pull always goes to the finger's point. Release sets the picker's
// closestDistance to the largest finite float, so nothing is pulled until the next pick.
//
// Physics step, while held and not over the interface: if the pick is closer than
// distanceAllowedForLine, applyforceToDoll(part position); then the pin weights:
//   one figure, a figure part picked:  puppet mapping 1, pin 0.01
//   two figures, figure 1:             puppet mapping 1, pin 0.01; puppet1 pin 0.55
//   two figures, figure 2:             puppet pin 0.55; puppet1 pin 0.01
// (noback writes 1 in place of 0.01 and 0.55 in the two-figure rows). Release: 0.55, or
// 1 with noback; donegoback leaves the first figure as the drag left it.
//
// Spring step, P the finger's world point, J the part's: d = P - J, u = d / |d| (zero
// below 0.00001), forceMagnitude = |d| x springForce, D = the part body's velocity x
// dampingFactor; F = u x forceMagnitude - D, applied as F x step x 1000 (a continuous
// force) to the part's body, worked out again before every physics substep from where
// the part is and how fast it goes (Rigidbody::addSpringPull). Hands ("hand.l", "hand.r") pass the pull up the arm with
// 1.1 x F: to the grandparent's body when the parent and grandparent carry colliders,
// else to the parent's; without a parent collider, to the hand's own body with D no
// longer than forceMagnitude.
//
// A finger that keeps still (kStillSpeed) for kSteadyAfter while pulling steadies the
// held figure's puppet (Puppet::steadied, so its holdDrag settles the swing) and caps
// the pull at steadyPull times the figure's weight; moving on, a pick out of reach and
// letting go end it.
#include "drag/nearest_joint_picker.h"
#include "drag/nearest_soft_select.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"

class forcePointZo : public rf::Behaviour {
 public:
  static constexpr float kReleasedDistance = 3.4028235e38f;  // the largest finite float
  static constexpr float kLimpPin = 0.01f;
  static constexpr float kRelaxedPin = 0.55f;
  static constexpr float kLineEndLift = 0.05f;  // world units in front of the surface
  // A finger that moves less than kStillSpeed (world units per second) for kSteadyAfter
  // seconds holds the grabbed figure still: its puppet is steadied (Puppet::holdDrag).
  static constexpr float kStillSpeed = 0.2f;
  static constexpr float kSteadyAfter = 0.1f;
  // While steadied, the pull is no stronger than this many times the held figure's
  // weight (its stretch counts up to that): a figure hanging from the finger needs one
  // weight and a swing up to three, but a finger beyond a wall, under the floor or past
  // a prop the figure is caught on would press it there with kilonewtons, and it
  // jitters in the contacts or slides along the wall for as long as the finger holds.
  float steadyPull = 4.5f;

  bool setStandardValue = true;
  rf::vec3 startPos{0.0f};  // world point of the last touch start
  rf::Ref<NearestJointPicker> selectNearestJoint;
  rf::Ref<NearestSoftSelect> selectNearestSoft;
  float springForce = 1000000;  // force per world unit; 30 with setStandardValue
  rf::Ref<rf::Camera> mainCamera;
  float forceMagnitude = 0;
  float dampingFactor = 1;
  rf::vec2 startTouchPosition{0.0f};    // pixels
  rf::vec3 currentMousePosition{0.0f};  // pixels
  rf::vec3 currentMousePositionWithRespToWorld{0.0f};
  rf::Ref<rf::LineRenderer> lineDrawer;
  rf::Ref<rf::Puppet> puppet;
  rf::Ref<rf::Puppet> puppet1;
  bool isSoftBodyPicked = false;
  float cameraDistanceFromx = 10;  // world units in front of the camera
  bool istheretwoBody = false;
  // The soft-body facility's particle picker; its registered "closestDistance" (the
  // squared ray distance of the particle hit at touch start) is compared with the pick.
  rf::Ref<rf::Component> softParticlePicker;
  float distanceAllowedForLine = 5;  // world units
  bool IsPicked = false;             // read by the figure's animation switch
  bool isPicked = false;             // the primary pointer is held
  bool noback = false;
  bool donegoback = false;

  void start() override;
  void update() override;
  void fixedUpdate() override;
  // Seconds the held finger has kept still (0 while it moves or is up).
  float stillTime() const { return stillTime_; }

  void applyforceToDoll(rf::vec3 nearestcolliderPos);
  void PickUpSoft() { isSoftBodyPicked = true; }
  void dropSoft() { isSoftBodyPicked = false; }

  static void reflect(rf::TypeBuilder<forcePointZo>& t);

 private:
  rf::vec3 pointerWorld(rf::vec2 screenPx) const;
  rf::vec3 visibleFingerEnd() const;
  void setPinWeights();
  void showLineAndIcon();
  void hideLineAndIcon();
  void steady(float dt);
  void unsteady();
  rf::Puppet* heldPuppet() const;  // the figure the pick belongs to

  rf::vec3 lastFinger_{0.0f};
  float stillTime_ = 0;
  bool tracking_ = false;  // lastFinger_ is from the step before
};
