#pragma once
// Builds the humanoid figure (humanoid_rig.h) as objects:
//
//   <name>                 PuppetScale, FigureLook
//     Puppet               Puppet (muscles in rig order)
//       pelvis             Rigidbody, collider, MuscleRelay; tag "ragdoll"
//         thigh.l          ... + ConfigurableJoint to its parent's body
//           calf.l / foot.l / foot.l.last (the foot's box collider, no body)
//         ...
//     Skeleton             Animator (controller "figure"): the animated targets
//       pelvis / thigh.l / ...   same names, each with a "look" child that draws it
//
// The figure stands on y = 0 of the root, facing the root's +z. Limb bodies sweep fast
// motion (continuous collision); the figure's own colliders ignore each other.
#include <string>

#include "engine/core/math.h"

namespace rf {

class Animator;
class GameObject;
class Puppet;
class Transform;

// Every body weighs its rig mass (humanoid_rig.cpp keeps the ratios between limbs)
// times this: a dummy of about 5 kg, light enough that the finger's spring (600 N per
// unit) carries it at the finger's pace and lets it fly at the finger's speed.
inline constexpr float kFigureMassScale = 0.2f;

struct HumanoidOptions {
  std::string name = "figure";
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
  std::string controller = "figure";  // empty: no animator controller
  bool look = true;                   // mesh renderers on the skeleton
};

struct Humanoid {
  GameObject* root = nullptr;
  GameObject* skeleton = nullptr;
  Puppet* puppet = nullptr;
  Animator* animator = nullptr;
};

// Runs the new objects' lifecycle once they are complete (under parent when given).
Humanoid buildHumanoid(const HumanoidOptions& options = {}, Transform* parent = nullptr);

// Adds the figure's limb meshes ("figure.<bone>") to the mesh library (idempotent).
void registerHumanoidMeshes();

}  // namespace rf
