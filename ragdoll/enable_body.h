#pragma once
// Enable_Body: its object's Rigidbody starts kinematic and drops (becomes dynamic)
// the first time a figure's limb (tag "ragdoll") touches it.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class Enable_Body : public rf::Behaviour {
 public:
  void onCollisionEnter(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<Enable_Body>&) {}
};
