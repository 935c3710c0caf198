/*
 * Copies local positions and rotations down two hierarchies by recursion, leaving scale alone.
 */
#include "ragdoll/copy_pose_odin.h"

void CopyPoseOdin::CopyPose_() {
  if (!referenceTransform_Mixamo || !toBeAppliedTransform_Mixamo) return;
  CopyPose(referenceTransform_Mixamo->transform(), toBeAppliedTransform_Mixamo->transform());
}

void CopyPoseOdin::CopyPose(rf::Transform& from, rf::Transform& to) {
  // Children are paired by index, so with unequal counts one side would lack a partner.
  if (from.childCount() != to.childCount()) return;
  for (int i = 0; i < from.childCount(); ++i) {
    rf::Transform& src = *from.child(i);
    rf::Transform& dst = *to.child(i);
    dst.setLocalPosition(src.localPosition());
    dst.setLocalRotation(src.localRotation());
    CopyPose(src, dst);
  }
}
