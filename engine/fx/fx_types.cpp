/*
 * Gives the reflection registry the two effect components, each under its class name.
 */
#include "engine/fx/fx_types.h"

#include "engine/core/reflect.h"
#include "engine/fx/beam_effect.h"
#include "engine/fx/glass_pane.h"

namespace rf {

void registerFxTypes() {
  registerType<GlassPane>("GlassPane");
  registerType<BeamEffect>("BeamEffect");
}

}  // namespace rf
