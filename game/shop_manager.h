#pragma once
// ShopManager: the shop-panel toggle, and the pointer-over-interface test the drag
// controllers use to leave touches on buttons and panels alone.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class ShopManager : public rf::Behaviour {
 public:
  // True when the pointer is over any raycast-receiving interface element.
  static bool IsPointerOverUIObject();

  void start() override;  // survives scene loads from its first frame
  void ShopEnableDisable();

  static void reflect(rf::TypeBuilder<ShopManager>& t);
};
