#pragma once
// Registers the effect components with reflection: GlassPane, BeamEffect.
namespace rf {

void registerFxTypes();

}  // namespace rf
