#pragma once
// MuscleRelay: sits on a muscle's body and tells which muscle of which puppet it is
// (for contact reactions on a limb). Unset fields are found on start: the puppet on
// this object or its parents, the index from the puppet's muscle array.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {

class Puppet;

class MuscleRelay : public Behaviour {
 public:
  Ref<Puppet> puppet;
  int muscleIndex = -1;

  Puppet* getPuppet();
  int index();  // -1 when this body is not a muscle of the puppet

  void start() override;
  static void reflect(TypeBuilder<MuscleRelay>& t);

 private:
  void resolve();
};

}  // namespace rf
