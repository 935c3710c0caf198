#include "engine/puppet/humanoid_rig.h"

#include <string_view>

namespace rf::humanoid {
namespace {

using JM = JointMotion;
constexpr vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// Hip: flexion about x (forward is negative), twist about the thigh, abduction.
constexpr RigJoint kHip{X, Y, -110, 30, 30, 45};
// Knee and elbow hinges.
constexpr RigJoint kKnee{X, Y, -5, 140, 0, 0, JM::Locked, JM::Locked};
constexpr RigJoint kElbow{-X, Y, -5, 145, 0, 0, JM::Locked, JM::Locked};
constexpr RigJoint kAnkle{X, Y, -40, 40, 15, 25};
// Forward bend is positive about x.
constexpr RigJoint kSpine{X, Y, -30, 70, 30, 30};
constexpr RigJoint kChest{X, Y, -20, 45, 30, 25};
constexpr RigJoint kNeck{X, Y, -40, 60, 60, 35};
// Shoulders: abduction (raising the arm sideways) is positive about x on both sides;
// twist about the arm; z is flexion forward and back.
constexpr RigJoint kShoulderL{-Z, Y, -20, 170, 60, 100};
constexpr RigJoint kShoulderR{Z, Y, -20, 170, 60, 100};
constexpr RigJoint kWrist{X, Y, -60, 60, 20, 30};
constexpr RigJoint kNone{};

// Masses fall away from the pelvis, 3:1 at most, no body below 1 kg but the arm's
// lower half: its mass sits by the shoulder (upper arm 1.6, forearm 0.8, hand 0.7), so a
// hand pulled hard by the drag, whose pull lands on the upper arm, does not open the
// shoulder (docs/physics.md).
// clang-format off
// name, parent, pivot, shape, centre, radius, height, axis, box, collider child, mass, joint, material
const RigBone kBones[kMuscleCount] = {
    {"pelvis", -1, {0, 1.00f, 0}, RigShape::Capsule, {0, 0, 0}, 0.12f, 0.34f, 0, {}, nullptr, 3.0f, kNone, "dummyBlack"},
    {"thigh.l", Pelvis, {-0.10f, 0.94f, 0}, RigShape::Capsule, {0, -0.21f, 0}, 0.07f, 0.44f, 1, {}, nullptr, 1.6f, kHip, "dummyYellow"},
    {"calf.l", ThighL, {-0.10f, 0.51f, 0}, RigShape::Capsule, {0, -0.20f, 0}, 0.055f, 0.42f, 1, {}, nullptr, 1.2f, kKnee, "dummyYellow"},
    {"foot.l", CalfL, {-0.10f, 0.09f, 0}, RigShape::Box, {0, -0.04f, 0.05f}, 0, 0, 1, {0.09f, 0.08f, 0.24f}, "foot.l.last", 1.0f, kAnkle, "dummyBlack"},
    {"thigh.r", Pelvis, {0.10f, 0.94f, 0}, RigShape::Capsule, {0, -0.21f, 0}, 0.07f, 0.44f, 1, {}, nullptr, 1.6f, kHip, "dummyYellow"},
    {"calf.r", ThighR, {0.10f, 0.51f, 0}, RigShape::Capsule, {0, -0.20f, 0}, 0.055f, 0.42f, 1, {}, nullptr, 1.2f, kKnee, "dummyYellow"},
    {"foot.r", CalfR, {0.10f, 0.09f, 0}, RigShape::Box, {0, -0.04f, 0.05f}, 0, 0, 1, {0.09f, 0.08f, 0.24f}, "foot.r.last", 1.0f, kAnkle, "dummyBlack"},
    {"spine", Pelvis, {0, 1.12f, 0}, RigShape::Capsule, {0, 0.09f, 0}, 0.11f, 0.30f, 0, {}, nullptr, 2.2f, kSpine, "dummyYellow"},
    {"chest", Spine, {0, 1.32f, 0}, RigShape::Capsule, {0, 0.11f, 0}, 0.13f, 0.40f, 0, {}, nullptr, 2.8f, kChest, "dummyMark"},
    {"upperarm.l", Chest, {-0.27f, 1.50f, 0}, RigShape::Capsule, {0, -0.13f, 0}, 0.05f, 0.30f, 1, {}, nullptr, 1.6f, kShoulderL, "dummyYellow"},
    {"forearm.l", UpperArmL, {-0.27f, 1.22f, 0}, RigShape::Capsule, {0, -0.12f, 0}, 0.045f, 0.28f, 1, {}, nullptr, 0.8f, kElbow, "dummyYellow"},
    {"hand.l", ForeArmL, {-0.27f, 0.96f, 0}, RigShape::Box, {0, -0.075f, 0}, 0, 0, 1, {0.05f, 0.15f, 0.09f}, nullptr, 0.7f, kWrist, "dummyBlack"},
    {"upperarm.r", Chest, {0.27f, 1.50f, 0}, RigShape::Capsule, {0, -0.13f, 0}, 0.05f, 0.30f, 1, {}, nullptr, 1.6f, kShoulderR, "dummyYellow"},
    {"forearm.r", UpperArmR, {0.27f, 1.22f, 0}, RigShape::Capsule, {0, -0.12f, 0}, 0.045f, 0.28f, 1, {}, nullptr, 0.8f, kElbow, "dummyYellow"},
    {"hand.r", ForeArmR, {0.27f, 0.96f, 0}, RigShape::Box, {0, -0.075f, 0}, 0, 0, 1, {0.05f, 0.15f, 0.09f}, nullptr, 0.7f, kWrist, "dummyBlack"},
    {"head", Chest, {0, 1.56f, 0}, RigShape::Sphere, {0, 0.13f, 0}, 0.11f, 0, 1, {}, nullptr, 1.6f, kNeck, "dummyHead"},
};
// clang-format on

int depth(int i) {
  int d = 0;
  for (; kBones[i].parent >= 0; i = kBones[i].parent) ++d;
  return d;
}

}  // namespace

std::span<const RigBone> bones() { return kBones; }

int boneIndex(std::string_view name) {
  for (int i = 0; i < kMuscleCount; ++i)
    if (name == kBones[i].name) return i;
  return -1;
}

int hops(int a, int b) {
  int n = 0;
  int da = depth(a), db = depth(b);
  for (; da > db; --da, ++n) a = kBones[a].parent;
  for (; db > da; --db, ++n) b = kBones[b].parent;
  for (; a != b; n += 2) a = kBones[a].parent, b = kBones[b].parent;
  return n;
}

}  // namespace rf::humanoid
