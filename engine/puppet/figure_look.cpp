/*
 * Greys a figure by giving each mesh renderer under it a drained copy of its shared material. The
 * copies stay in the material library under a derived name, so figures sharing a material share
 * its copy too.
 */
#include "engine/puppet/figure_look.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"

namespace rf {
namespace {

vec4 drained(const vec4& c, float lift) {
  // Squeezes brightness into a narrow band: with a lift of 0.05, black becomes 0.30 and white
  // 0.75. Alpha is kept.
  const float l = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
  const float g = math::clamp01(0.25f + l * 0.45f + lift);
  return vec4(g, g, g * 1.02f, c.w);
}

}  // namespace

void FigureLook::reflect(TypeBuilder<FigureLook>& t) { t.method("setBroken", &FigureLook::setBroken); }

std::shared_ptr<Material> FigureLook::brokenVersion(const Material& original) {
  const std::string name = original.name + ".broken";
  // Found by name alone, so later changes to the original do not reach its twin.
  if (auto m = MaterialLibrary::find(name)) return m;
  Material grey = original;
  grey.name = name;
  grey.color = drained(original.color, 0.05f);
  grey.patternColor = drained(original.patternColor, -0.1f);
  grey.emission = vec3(0);
  grey.smoothness = original.smoothness * 0.5f;
  return MaterialLibrary::add(name, grey);
}

void FigureLook::setBroken() {
  // A second pass would make twins of the twins, named "x.broken.broken".
  if (broken_) return;
  broken_ = true;
  for (MeshRenderer* r : gameObject()->getComponentsInChildren<MeshRenderer>(true))
    if (const Material* m = r->sharedMaterial()) r->setSharedMaterial(brokenVersion(*m));
}

}  // namespace rf
