#pragma once
// forcePoint1: a drag controller with an undamped pull weakened by dampingFactor:
// forceMagnitude = L x springForce x (1 - dampingFactor), pulled along u = d / L (no
// damping term); 0.5 pulls half as strong, 1 not at all. Hands pass the pull 1.2 x to the
// body two colliders up the arm, and the hand itself gets u. Runs after all the frame's
// updates. Held, one figure: puppet limp (0.01) whatever was picked; two figures: the
// picked figure limp, the other 0.55.
#include "drag/drag_variant.h"

class forcePoint1 : public DragVariant {
 public:
  forcePoint1() { dampingFactor = 0.5f; }
  void lateUpdate() override { run(); }
  static void reflect(rf::TypeBuilder<forcePoint1>& t) { reflectShared(t); }

 protected:
  void forceStep(rf::vec3 part) override;
  void heldPins() override;
};
