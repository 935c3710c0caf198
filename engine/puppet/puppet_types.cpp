/*
 * Ties each puppet component class to the string name it is registered under, then registers the
 * humanoid meshes as well.
 */
#include "engine/puppet/puppet_types.h"

#include "engine/puppet/figure_look.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/muscle_relay.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_scale.h"

namespace rf {

void registerPuppetTypes() {
  registerType<Puppet>("Puppet");
  registerType<MuscleRelay>("MuscleRelay");
  registerType<PuppetScale>("PuppetScale");
  registerType<FigureLook>("FigureLook");
  registerHumanoidMeshes();
}

}  // namespace rf
