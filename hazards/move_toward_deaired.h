#pragma once
// moveTowardDeaired: a marker some scenes carry; it has no fields and does nothing.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class moveTowardDeaired : public rf::Behaviour {
 public:
  static void reflect(rf::TypeBuilder<moveTowardDeaired>&) {}
};
