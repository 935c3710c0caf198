#pragma once
// SoftBodySystem: keeps the soft bodies in step with the physics world. Before each
// physics step (order 99, after every fixedUpdate) it caps particle speeds and forces to
// the world's speed cap; every frame it lets the collision's distance-field cache shed
// cells no longer used and moves the jelly meshes onto their particles.
//
// The physics world runs rigid-only until a scene's first soft body asks for the
// soft-rigid world (useSoftWorld): the world is rebuilt once with its bodies, and every
// scene starts rigid-only again, so levels without soft bodies step as before.
#include "engine/core/system.h"

class btSoftBodyWorldInfo;

namespace rf {

class PhysicsWorld;

class SoftBodySystem : public System {
 public:
  static constexpr float kVoxelSize = 0.05f;  // distance-field cell, world units
  int order() const override { return 99; }
  void fixedStep(float dt) override;
  void afterUpdate(float dt) override;
  void sceneStarting() override;

  // The world's soft-body settings, rebuilding it as a soft-rigid world first if it is
  // not one yet; null while the world is stepping.
  static btSoftBodyWorldInfo* useSoftWorld(PhysicsWorld& world);
  static SoftBodySystem& get();
};

}  // namespace rf
