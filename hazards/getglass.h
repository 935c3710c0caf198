#pragma once
// getglass: one set of glass panes. It has no behaviour of its own: when a figure's
// limb strikes an object tagged "glass", the limb's headCollisionBreak finds this group
// on the struck object or its parents and makes every pane's body dynamic, so the
// whole set falls. Panes start with kinematic bodies (scene configuration).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class getglass : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> glasses;

  // Makes the body of every pane dynamic; panes without a body are skipped.
  void dropAll();

  static void reflect(rf::TypeBuilder<getglass>& t) { t.field("glasses", &getglass::glasses); }
};
