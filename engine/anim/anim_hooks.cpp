/*
 * Keeps one process-wide colour callback in a function-local static, built on first use; applying
 * a colour while it is empty does nothing.
 */
#include "engine/anim/anim_hooks.h"

namespace rf {
namespace {
MaterialColorHandler& handler() {
  static MaterialColorHandler h;
  return h;
}
}  // namespace

void setMaterialColorHandler(MaterialColorHandler h) { handler() = std::move(h); }
bool hasMaterialColorHandler() { return static_cast<bool>(handler()); }
void applyMaterialColor(GameObject& target, const Color& color) {
  if (auto& h = handler()) h(target, color);
}

}  // namespace rf
