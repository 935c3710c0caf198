#pragma once
// PopulateRigManager: authoring helper that points each of the puppet's muscles at its
// animated target node, taking entry i of ragdoll.rdTransforms for muscle i. The list
// must be at least as long as the muscle array; extra entries are ignored. Nothing in
// the running game calls it; ragfling-tool offers it as `populate-rig`.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/puppet/puppet.h"
#include "ragdoll/ragdoll_components.h"

class PopulateRigManager : public rf::Behaviour {
 public:
  rf::Ref<rf::Puppet> puppet;
  rf::Ref<RagdollComponents> ragdoll;

  // Before the puppet has built its muscles (edit time) the muscle array is its
  // `bodies` list and the targets go into its `targets` list; afterwards each muscle's
  // target is replaced as well. An unset reference or a list shorter than the muscle
  // array changes nothing and is logged.
  void PopulateRig();

  static void reflect(rf::TypeBuilder<PopulateRigManager>& t);
};
