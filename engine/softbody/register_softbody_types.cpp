/*
 * Enters the soft-body types in the reflection registry, each under its class name; the string is
 * the name it is registered by, so keep the two in step.
 */
#include "engine/core/reflect.h"
#include "engine/softbody/jelly_look.h"
#include "engine/softbody/soft_body.h"
#include "engine/softbody/soft_body_solver.h"
#include "engine/softbody/soft_particle_drag.h"
#include "engine/softbody/soft_particle_picker.h"

namespace rf {

void registerSoftBodyTypes() {
  registerType<SoftBody>("SoftBody");
  registerType<SoftBodySolver>("SoftBodySolver");
  registerType<JellyLook>("JellyLook");
  registerType<SoftParticlePicker>("SoftParticlePicker");
  registerType<SoftParticleDrag>("SoftParticleDrag");
}

}  // namespace rf
