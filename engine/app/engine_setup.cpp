/*
 * Prepares an engine for its first frame. Installing the systems first registers the component
 * types, so every type is known before the first system is requested.
 */
#include "engine/app/engine_setup.h"

#include "engine/anim/anim_system.h"
#include "engine/anim/anim_types.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/fx/fx_types.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/puppet/puppet_system.h"
#include "engine/puppet/puppet_types.h"
#include "engine/render/render_system.h"
#include "engine/softbody/soft_body.h"
#include "engine/ui/ui_system.h"

namespace rf {

void registerEngineTypes() {
  // Static, so it covers the whole process: a second engine skips the registration. It is set
  // before the calls, so a nested call would return at once.
  static bool done = false;
  if (done) return;
  done = true;
  registerPhysicsTypes();
  registerAnimTypes();
  registerPuppetTypes();
  registerRenderTypes();
  registerAudioTypes();
  registerUiTypes();
  registerFxTypes();
  registerSoftBodyTypes();
}

void installSystems(Engine& engine) {
  registerEngineTypes();
  engine.system<InputSystem>();
  engine.system<PuppetSystem>();
  engine.system<PhysicsSystem>();
  engine.system<AnimSystem>();
  engine.system<AudioSystem>();
  engine.system<UiSystem>();
  engine.system<RenderSystem>();
}

}  // namespace rf
