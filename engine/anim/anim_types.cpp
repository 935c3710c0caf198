/*
 * Registers the three component types under their names and supplies a default colour handler. A
 * handler set earlier stays in place.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/anim_hooks.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/limb_placement.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace rf {

void registerAnimTypes() {
  registerType<Animator>("Animator");
  registerType<Animation>("Animation");
  registerType<LimbPlacement>("LimbPlacement");
  // Colour tracks tint the object's own copy of its renderers' material.
  if (!hasMaterialColorHandler())
    setMaterialColorHandler([](GameObject& g, const Color& c) {
      // A renderer whose material() is null is skipped; the others on the object still get the
      // colour.
      for (MeshRenderer* r : g.getComponents<MeshRenderer>())
        if (Material* m = r->material()) m->color = c;
    });
}

}  // namespace rf
