#pragma once
// NearestJointPicker: at a touch start, finds the figure part nearest to the touch and
// wakes the props around it.
//
// nearest(startpos) queries every collider overlapping a sphere of searchRadius around
// the touch (a world point) and, in the order the query returns them:
//  - a collider tagged "ragdoll" or on an object named "spike" is pickable: its own body
//    turns dynamic, its bladeonsound is enabled, and it becomes the nearest when its
//    object's pivot is strictly closer than the best so far (the first of equals stays);
//  - "fencee" / "maiden" / "breaker" / "ovenOn" / "deathlever" objects wake their
//    animation or holder (hazards/props_woken.h), picked part or not.
// Then closestBody is the nearest object's own body (a foot collider without one falls
// back to its nearest ancestor's) and choosenRagdoll the figure number from the
// RagdollRef on it or above (0 without one). With nothing pickable, closestCollider is
// empty, closestDistance +infinity, and closestBody / choosenRagdoll keep their values.
//
// Called once per touch start by the drag controller; never per frame. With debug
// drawing on, the last query's sphere is drawn in red.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

class NearestJointPicker : public rf::Behaviour {
 public:
  float searchRadius = 50;  // world units
  rf::Ref<rf::Collider> closestCollider;
  rf::Ref<rf::Rigidbody> closestBody;
  float closestDistance = 0;  // world units; +infinity when nothing was found
  float choosenRagdoll = 0;   // RagdollRef::ragdollNumber of the pick, 0 for none
  rf::vec3 startpo{0.0f};     // centre of the last query

  void nearest(rf::vec3 startpos);
  void update() override;

  static void reflect(rf::TypeBuilder<NearestJointPicker>& t);

 private:
  static void wakeProps(rf::Collider& c);
  std::vector<rf::Collider*> hits_;  // reused between queries
};
