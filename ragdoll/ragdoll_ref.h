#pragma once
// RagdollRef: the record on the root object of every figure. Reached from any limb
// collider by searching the collider's object and its parents.
//
//  ragdollNumber    which figure of a two-figure level this is (1 or 2); the picker
//                   copies it into its chosen-ragdoll value
//  isbreakerOnly    set once the figure is broken; never cleared in a level
//  numberofRagdoll  figures in the level: 1 means breaking this figure wins at once,
//                   anything else leaves the win to the two-figure watcher
// It also keeps, unreflected, the figure's joints as its first break gathered them
// (headCollisionBreak): every limb that touches something in the impact breaks in the
// same frame, and each walking the whole figure for them was a tenth of that frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/physics/configurable_joint.h"

class RagdollRef : public rf::Behaviour {
 public:
  float ragdollNumber = 0;
  bool isbreakerOnly = false;
  int numberofRagdoll = 1;
  std::vector<rf::Ref<rf::ConfigurableJoint>> brokenJoints;  // valid once jointsGathered
  bool jointsGathered = false;

  static void reflect(rf::TypeBuilder<RagdollRef>& t) {
    t.field("ragdollNumber", &RagdollRef::ragdollNumber)
        .field("isbreakerOnly", &RagdollRef::isbreakerOnly)
        .field("numberofRagdoll", &RagdollRef::numberofRagdoll);
  }
};
