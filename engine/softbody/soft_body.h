#pragma once
// SoftBody: a deformable body of particles (Bullet soft body) sharing the physics world
// with the rigid bodies and the figure. Built at start at the object's world position:
// a procedural block (shape "block": size, resolution particles along its longest
// edge) or the surface of a named mesh (shape "mesh"). The object's own transform is not
// moved afterwards: the particles carry the body, in world space.
//
// Volume is kept by pressure (pressure > 0, a closed surface) or by shape matching
// (shapeMatching in 0..1 pulls every particle toward the rest shape moved with the body).
// stiffness (0..1) is the edges' linear stiffness. mass is the whole body's, spread over
// the particles. Every particle's speed is capped to the physics world's cap before each
// step (forces here are velocity changes, so they are capped too), so a 10 000 x mass push stays inside what the collision can catch.
//
// Index-based access reads and writes particles in world space; indices run
// 0..particleCount()-1 and stay fixed for the body's life. Bad indices are ignored.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class SoftBody : public Component {
 public:
  std::string shape = "block";  // "block" or "mesh"
  AssetName mesh;               // the surface for shape "mesh" (a MeshLibrary name)
  vec3 size{1.0f, 1.0f, 1.0f};  // block edge lengths, world units
  // Block particles along its longest edge, 2..12; the shorter edges get about the same
  // spacing (a cube has this many on every edge). Only particles collide with rigid
  // bodies: keep their spacing below the thickness of what should not slip between them.
  int resolution = 6;
  float mass = 1;               // kg, the whole body
  float stiffness = 0.5f;       // edge stiffness 0..1
  // Pressure is what carries a load: a hollow surface kept by shape matching alone (or
  // mixed in) lets a heavy body sink through it.
  float pressure = 50;          // > 0: a gas-filled body
  float shapeMatching = 0;      // 0..1; 0 = off
  // 0..1 per step, of the particles' motion relative to the body's own travel and
  // spin: it calms the wobble and leaves a fall or a throw alone.
  float damping = 0.02f;
  float friction = 0.5f;
  float margin = 0.02f;         // collision margin (Bullet's default 0.25 hovers)

  void start() override;
  void onDestroy() override;

  bool built() const { return handle_ != nullptr; }
  int particleCount() const;
  vec3 particlePosition(int i) const;
  vec3 particleVelocity(int i) const;
  float particleMass(int i) const;
  void setParticleVelocity(int i, vec3 v);
  // A force acting over the next physics step (world units, newtons).
  void addParticleForce(int i, vec3 force);
  // A velocity change of every particle (a push of the whole body).
  void addVelocity(vec3 dv);
  vec3 centerOfMass() const;
  // Surface triangles as particle indices, three per triangle, counter-clockwise outside.
  const std::vector<int>& surface() const { return surface_; }

  // Caps particle speeds to maxSpeed; called by the soft-body system before each step.
  void capSpeed(float maxSpeed);
  // Takes damping off the wobble; called by the soft-body system before each step.
  void dampWobble();

  static const std::vector<SoftBody*>& all();  // built bodies
  static void reflect(TypeBuilder<SoftBody>& t);

 private:
  void build();
  friend class SoftBodySystem;
  void readd();  // back into a rebuilt world
  void* handle_ = nullptr;  // btSoftBody, owned by this component
  std::vector<int> surface_;
};

void registerSoftBodyTypes();

}  // namespace rf
