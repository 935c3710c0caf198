#pragma once
// CopyPoseOdin: authoring helper that copies the local pose of one skeleton onto
// another with the same shape (e.g. a posed reference rig onto the figure's target
// skeleton). Nothing in the running game calls it; ragfling-tool offers it as
// `copy-pose`.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class CopyPoseOdin : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> referenceTransform_Mixamo;    // pose is read here
  rf::Ref<rf::GameObject> toBeAppliedTransform_Mixamo;  // and written here

  // CopyPose from the reference to the target; does nothing while either is unset.
  void CopyPose_();

  // Walks both trees child by child (by index). The roots keep their pose. When a pair
  // has different child counts, its own copied pose stays but nothing below it is
  // copied; its siblings still are.
  static void CopyPose(rf::Transform& from, rf::Transform& to);

  static void reflect(rf::TypeBuilder<CopyPoseOdin>& t) {
    t.field("referenceTransform_Mixamo", &CopyPoseOdin::referenceTransform_Mixamo)
        .field("toBeAppliedTransform_Mixamo", &CopyPoseOdin::toBeAppliedTransform_Mixamo)
        .method("CopyPose_", &CopyPoseOdin::CopyPose_);
  }
};
