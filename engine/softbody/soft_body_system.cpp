/*
 * Moves the physics world over to soft bodies on first request and tends the built bodies around
 * its steps. useSoftWorld rebuilds the world and puts the bodies back into it, fixedStep adjusts
 * particle velocities, and afterUpdate trims the cache and then lets the jelly looks follow.
 */
#include "engine/softbody/soft_body_system.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/physics_system.h"
#include "engine/softbody/jelly_look.h"
#include "engine/softbody/soft_body.h"

namespace rf {

SoftBodySystem& SoftBodySystem::get() { return Engine::current().system<SoftBodySystem>(); }

btSoftBodyWorldInfo* SoftBodySystem::useSoftWorld(PhysicsWorld& world) {
  get();  // the speed cap and the meshes need the system
  PhysicsWorld::Impl& w = world.impl();
  if (w.softWorld) return w.softInfo.get();
  if (w.stepping) {
    log::warn("soft bodies: cannot switch the physics world to soft bodies during a step");
    return nullptr;
  }
  // Set before the rebuild, so that the new world is made as a soft one.
  w.config.softBodies = true;
  world.startAfresh();
  // Limbs and props are a few tenths of a unit: the distance field needs finer cells
  // than Bullet's 0.25 to see them.
  w.softInfo->m_sparsesdf.setDefaultVoxelsz(kVoxelSize);
  // Reset is what puts the new default cell size into effect, so it has to come after
  // setDefaultVoxelsz.
  w.softInfo->m_sparsesdf.Reset();
  for (SoftBody* b : SoftBody::all()) b->readd();
  return w.softInfo.get();
}

void SoftBodySystem::fixedStep(float) {
  PhysicsSystem* ps = PhysicsSystem::find();
  if (!ps || SoftBody::all().empty()) return;
  const float cap = ps->world().maxSpeed();
  for (SoftBody* b : SoftBody::all()) {
    // Damping goes first, so that the cap has the last word on the speeds.
    b->dampWobble();
    b->capSpeed(cap);
  }
}

void SoftBodySystem::afterUpdate(float) {
  if (SoftBody::all().empty()) return;
  if (PhysicsSystem* ps = PhysicsSystem::find())
    if (btSoftBodyWorldInfo* info = ps->world().impl().softInfo.get()) info->m_sparsesdf.GarbageCollect();
  for (JellyLook* j : JellyLook::all()) j->follow();
}

void SoftBodySystem::sceneStarting() {
  if (PhysicsSystem* ps = PhysicsSystem::find()) ps->world().impl().config.softBodies = false;
}

}  // namespace rf
