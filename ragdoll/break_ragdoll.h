#pragma once
// BreakRagdoll: a trigger volume that breaks a figure at once: when a collider tagged
// "ragdoll" enters, explode() runs on every headCollisionBreak under `puppet` (gathered
// on the first frame), in order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/puppet/puppet.h"

class headCollisionBreak;

class BreakRagdoll : public rf::Behaviour {
 public:
  rf::Ref<rf::Puppet> puppet;
  std::vector<rf::Ref<::headCollisionBreak>> headCollisionBreak;

  void start() override;
  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<BreakRagdoll>& t);
};
