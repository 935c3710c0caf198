#pragma once
// RagdollRef: the record on the root object of every figure. Reached from any limb
// collider by searching the collider's object and its parents.
//
//  ragdollNumber    which figure of a two-figure level this is (1 or 2); the picker
//                   copies it into its chosen-ragdoll value
//  isbreakerOnly    set once the figure is broken; never cleared in a level
//  numberofRagdoll  figures in the level: 1 means breaking this figure wins at once,
//                   anything else leaves the win to the two-figure watcher
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class RagdollRef : public rf::Behaviour {
 public:
  float ragdollNumber = 0;
  bool isbreakerOnly = false;
  int numberofRagdoll = 1;

  static void reflect(rf::TypeBuilder<RagdollRef>& t) {
    t.field("ragdollNumber", &RagdollRef::ragdollNumber)
        .field("isbreakerOnly", &RagdollRef::isbreakerOnly)
        .field("numberofRagdoll", &RagdollRef::numberofRagdoll);
  }
};
