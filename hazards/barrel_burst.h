#pragma once
// ApplyForce: a prop that blasts a set of barrels apart whenever a figure's limb (tag
// "ragdoll") strikes it.
//
//  first frame   barrelsRB = the bodies on `barrels` and its active children
//  each strike   every collected body gets an explosion force of applyForce, radius 5,
//                centred on the body's own position (no upward modifier): each barrel
//                is thrown away from its own pivot, so they fly apart
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/rigidbody.h"

class ApplyForce : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> barrels;
  std::vector<rf::Ref<rf::Rigidbody>> barrelsRB;  // collected on the first frame
  float applyForce = 0;

  void start() override;
  void onCollisionEnter(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<ApplyForce>& t) {
    t.field("barrels", &ApplyForce::barrels)
        .field("barrelsRB", &ApplyForce::barrelsRB)
        .field("applyForce", &ApplyForce::applyForce);
  }
};
