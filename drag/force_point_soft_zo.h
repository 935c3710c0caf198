#pragma once
// forcePointSoftZo: the damped spring of forcePointZo computed per frame,
// (u x L x springForce - v x dampingFactor) x frame x 1000 on the picked body (v its
// velocity); hands as forcePoint1 with no damping. Runs after all the frame's updates,
// so the soft particle picker has seen the touch start; release also forgets which
// figure was picked. Held, one figure: limp only when a figure part was picked.
#include "drag/drag_variant.h"

class forcePointSoftZo : public DragVariant {
 public:
  void lateUpdate() override { run(); }
  static void reflect(rf::TypeBuilder<forcePointSoftZo>& t) { reflectShared(t); }

 protected:
  void forceStep(rf::vec3 part) override;
  void heldPins() override;
  void onRelease() override;
};
