#pragma once
// The humanoid figure as data: bones in muscle order, their rest pivots, collision
// shapes, masses and joint limits. The builder (humanoid_builder.h) turns it into
// objects; tests and tools read it directly.
//
// Figure space: metres, y up, the figure faces +z, its left side is -x, feet on y = 0,
// 1.8 tall. Rest pose: standing, arms hanging. Every bone's rest rotation is identity,
// so local axes are figure axes at rest.
//
// Joint frames follow ConfigurableJoint: x = axis, y = secondaryAxis, z = x cross y;
// angular x in [lowX, highX], y and z within +-limit (degrees). y is the middle Euler
// axis of the solver, so it carries the narrowest range (twist).
#include <array>
#include <span>
#include <string_view>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace rf {

enum class RigShape { Capsule, Sphere, Box };

struct RigJoint {
  vec3 axis{1, 0, 0};
  vec3 secondaryAxis{0, 1, 0};
  float lowX = 0, highX = 0, limitY = 0, limitZ = 0;
  JointMotion motionY = JointMotion::Limited, motionZ = JointMotion::Limited;
};

struct RigBone {
  const char* name;
  int parent;  // muscle index, -1 for the root
  vec3 pivot;  // rest position in figure space
  RigShape shape;
  vec3 center;                // collider centre, bone-local
  float radius;               // capsule, sphere
  float height;               // capsule: full length with caps
  int direction;              // capsule axis: 0 x, 1 y, 2 z
  vec3 boxSize;               // box
  const char* colliderChild;  // non-null: the collider sits on this child object (no body)
  float mass;                 // kg
  RigJoint joint;             // to the parent (unused for the root)
  const char* material;
};

namespace humanoid {

inline constexpr int kMuscleCount = 16;
enum Muscle : int {
  Pelvis = 0,
  ThighL,
  CalfL,
  FootL,
  ThighR,
  CalfR,
  FootR,
  Spine,
  Chest,
  UpperArmL,
  ForeArmL,
  HandL,
  UpperArmR,
  ForeArmR,
  HandR,
  Head,
};

// The sixteen bones in muscle order.
std::span<const RigBone> bones();
// Index of a bone by name, -1 when there is none.
int boneIndex(std::string_view name);
// Number of joints between two muscles in the tree.
int hops(int a, int b);
inline constexpr float kHeight = 1.8f;

}  // namespace humanoid
}  // namespace rf
