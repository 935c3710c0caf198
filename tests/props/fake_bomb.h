/*
 * Counts blast() calls and registers the method by name, so a call made through reflection leaves
 * a visible trace.
 */
#pragma once
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace props_test {

struct FakeBomb : rf::Behaviour {
  int blasts = 0;
  void blast() { ++blasts; }
  static void reflect(rf::TypeBuilder<FakeBomb>& t) { t.method("blast", &FakeBomb::blast); }
};

}  // namespace props_test
