#pragma once
// IgnorCollisions: on its first frame, makes the collider on its own object ignore
// every collider under the figure root `PM` (a prop the figure holds or rides).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"

class IgnorCollisions : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> PM;
  std::vector<rf::Ref<rf::Collider>> colliders;

  void start() override;

  static void reflect(rf::TypeBuilder<IgnorCollisions>& t) {
    t.field("PM", &IgnorCollisions::PM).field("colliders", &IgnorCollisions::colliders);
  }
};
