/*
 * Makes the render components known to reflection, each under a fixed name.
 */
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_exploder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace rf {

// The strings are given apart from the C++ types, so renaming a class does not change the name it
// is registered under.
void registerRenderTypes() {
  registerType<Camera>("Camera");
  registerType<MeshRenderer>("MeshRenderer");
  registerType<Light>("Light");
  registerType<Environment>("Environment");
  registerType<LineRenderer>("LineRenderer");
  registerType<ParticleSystem>("ParticleSystem");
  registerType<MeshExploder>("MeshExploder");
}

}  // namespace rf
