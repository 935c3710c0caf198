/*
 * Tracks enabled lights and environments in two separate live lists. Both classes join their list
 * in onEnable() and leave it in onDisable() or, at the latest, in the destructor, while main()
 * takes whatever stands at the front.
 */
#include "engine/render/light.h"

#include "engine/render/internal/live_list.h"

namespace rf {

using Lights = detail::LiveList<Light>;
using Environments = detail::LiveList<Environment>;

// The pointer is borrowed and depends on the list: once the front light is disabled, another light
// or null comes back, so ask again rather than keep it.
Light* Light::main() { return Lights::items().empty() ? nullptr : Lights::items().front(); }
const std::vector<Light*>& Light::all() { return Lights::items(); }
void Light::onEnable() { Lights::add(this); }
void Light::onDisable() { Lights::remove(this); }
Light::~Light() { Lights::remove(this); }

void Light::reflect(TypeBuilder<Light>& t) {
  t.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .field("shadowStrength", &Light::shadowStrength)
      .field("shadowDistance", &Light::shadowDistance);
}

Environment* Environment::main() {
  return Environments::items().empty() ? nullptr : Environments::items().front();
}
void Environment::onEnable() { Environments::add(this); }
void Environment::onDisable() { Environments::remove(this); }
// Removing here as well keeps a destroyed environment from staying in the list as a dangling
// pointer.
Environment::~Environment() { Environments::remove(this); }

void Environment::reflect(TypeBuilder<Environment>& t) {
  t.field("ambientSky", &Environment::ambientSky)
      .field("ambientGround", &Environment::ambientGround)
      .field("ambientIntensity", &Environment::ambientIntensity)
      .field("fogDensity", &Environment::fogDensity)
      .field("vignette", &Environment::vignette);
}

}  // namespace rf
