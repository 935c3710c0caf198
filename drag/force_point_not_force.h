#pragma once
// forcePointNotForce: a drag controller that pulls only spikes. A pick of an object named
// "spike" is pulled with u x L x springForce x frame x 1000 and drawn; any other pick is
// neither pulled nor drawn, yet IsPicked is set while it is held (the figure's animation
// reads it). Runs in the frame update; every touch start relaxes puppet to 0.55, and the
// pin weights are left alone while held. Needs a picked collider to do anything held.
#include "drag/drag_variant.h"

class forcePointNotForce : public DragVariant {
 public:
  bool IsPicked = false;

  void update() override { run(); }
  static void reflect(rf::TypeBuilder<forcePointNotForce>& t) {
    reflectShared(t);
    t.field("IsPicked", &forcePointNotForce::IsPicked);
  }

 protected:
  float startDepth() const override { return cameraDistanceFromx; }
  void onTouchStart() override;
  void onRelease() override { IsPicked = false; }
  bool holds() const override;
  void forceStep(rf::vec3 part) override;
  void afterForceStep() override { IsPicked = true; }
};
