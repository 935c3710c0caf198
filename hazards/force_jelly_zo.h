#pragma once
// ForceJellyZo: a bouncy jelly. A strike by any collider whose own object carries a body
// pushes every "ragdoll" limb within searchRadius of the jelly away from its centre
// (direction x forceMagnitude x the limb body's mass, a continuous force; no push for a
// limb at the centre), then the jelly rests `interval` seconds (scaled), ignoring
// strikes. A strike with no limb near still starts the rest.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/physics/collision.h"

namespace rf {
class Collider;
}

class ForceJellyZo : public rf::Behaviour {
 public:
  float forceMagnitude = 10;  // per kg of the limb's body
  float interval = 0.2f;      // seconds
  bool canApplyForce = true;
  float searchRadius = 1;  // world units

  void onCollisionEnter(const rf::Collision& c) override;
  void ApplyForce(const rf::Collision& c);
  rf::Routine WaitForInterval();

  static void reflect(rf::TypeBuilder<ForceJellyZo>& t);

 private:
  std::vector<rf::Collider*> hits_;  // reused between strikes
};
