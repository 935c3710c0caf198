#pragma once
// FireCampZo: a trigger volume at a camp fire. The first figure limb (tag "ragdoll") to
// step in releases the logs (every body in rigidbodies becomes dynamic, in list order)
// and the fire goes out: the volume's own object is deactivated.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/physics/rigidbody.h"

class FireCampZo : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::Rigidbody>> rigidbodies;
  bool istriggered = false;

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<FireCampZo>& t) {
    t.field("rigidbodies", &FireCampZo::rigidbodies).field("istriggered", &FireCampZo::istriggered);
  }
};
