// A light arm pinned in a cage's top corner by a drag's pull far beyond it, a finger
// outside the cage (level 9): the stiff drag presses the upper arm into the roof and
// the side with some 12 kN while the figure hangs from its shoulder. The arm lies
// along the roof, and with one contact point a search it rocked on that point: its
// free end sank 2-3 cm into the roof within each substep, and pushing it out opened
// the shoulder by 2-3.5 cm.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/physics_world.h"

namespace {

using glm::vec3;
using rf::BodyId;
using rf::JointMotion;
using rf::PhysicsWorld;
using rf::ShapeDesc;

rf::Pose at(vec3 p) { return rf::Pose{p, glm::quat(1, 0, 0, 0)}; }

struct Arm {
  PhysicsWorld world;
  BodyId chest, body, upper, fore, hand;
  std::vector<rf::JointId> joints;

  BodyId limb(vec3 pos, ShapeDesc shape, float mass) {
    rf::BodyDesc d;
    d.pose = at(pos);
    d.mass = mass;
    const BodyId b = world.createBody(d);
    rf::ColliderDesc c;
    c.shape = shape;
    c.body = b;
    world.createCollider(c);
    world.setMaxAngularVelocity(b, 20);
    return b;
  }
  void join(BodyId body, BodyId to, vec3 anchor) {
    rf::JointDesc j;
    j.body = body;
    j.connected = to;
    j.anchor = anchor;
    j.limits.linear = {JointMotion::Locked, JointMotion::Locked, JointMotion::Locked};
    j.limits.angular = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    joints.push_back(world.createJoint(j));
  }
  void staticBox(vec3 centre, vec3 half) {
    rf::ColliderDesc c;
    c.shape = ShapeDesc::box(half);
    c.pose = at(centre);
    world.createCollider(c);
  }

  // The roof's underside at y = 2.56, the side's face at x = -0.56, both 0.12 thick.
  // The upper arm lies along z in the corner, the shoulder at its back end, the chest
  // and the rest of the figure (one 3.5 kg body) hanging below the shoulder, the
  // forearm and the hand hanging from the elbow.
  Arm() {
    staticBox(vec3(-1.75f, 2.62f, 0), vec3(1.3f, 0.06f, 0.6f));
    staticBox(vec3(-0.5f, 1.3f, 0), vec3(0.06f, 1.3f, 0.6f));
    const float y = 2.505f, x = -0.61f;
    chest = limb(vec3(x - 0.1f, y - 0.25f, 0.25f), ShapeDesc::box(vec3(0.13f, 0.2f, 0.1f)), 0.56f);
    body = limb(vec3(x - 0.1f, y - 0.85f, 0.25f), ShapeDesc::capsule(0.12f, 0.8f, 1), 3.5f);
    upper = limb(vec3(x, y, 0.12f), ShapeDesc::capsule(0.05f, 0.3f, 2), 0.32f);
    fore = limb(vec3(x, y - 0.15f, -0.03f), ShapeDesc::capsule(0.045f, 0.28f, 1), 0.16f);
    hand = limb(vec3(x, y - 0.36f, -0.03f), ShapeDesc::box(vec3(0.025f, 0.075f, 0.045f)), 0.14f);
    join(body, chest, vec3(0, 0.42f, 0));
    join(upper, chest, vec3(0, 0, 0.13f));
    join(fore, upper, vec3(0, 0.15f, 0));
    join(hand, fore, vec3(0, 0.075f, 0));
  }

  // One step of the level's drag on the hand (springForce 110, dampingFactor 3.5, each
  // times 20 for the step's milliseconds), its pull landing on the upper arm x 1.1.
  void pull(vec3 finger) {
    rf::SpringPull s;
    s.probe = hand;
    s.goal = finger;
    s.stiffness = 110 * 20;
    s.damping = 3.5f * 20;
    s.scale = 1.1f;
    world.addSpringPull(upper, s);
  }
};

TEST(PinnedLimb, AnArmPulledIntoACagesCornerKeepsItsJointsAndStaysOut) {
  struct Case {
    const char* what;
    vec3 finger;
  } cases[] = {
      {"the finger above", vec3(-0.35f, 7.0f, 0)},
      {"the finger beyond the side", vec3(3.0f, 4.0f, 0)},
      {"the finger above and beyond the side", vec3(1.1f, 7.75f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arm arm;
    float gap = 0, depth = 0;
    for (int i = 0; i < 60; ++i) {
      arm.pull(c.finger);
      arm.world.step();
      for (rf::JointId j : arm.joints) {
        const auto [a, b] = arm.world.jointPivots(j);
        gap = std::max(gap, glm::distance(a, b));
      }
      for (BodyId b : {arm.chest, arm.upper, arm.fore, arm.hand})
        depth = std::max(depth, arm.world.staticPenetration(b));
    }
    EXPECT_LT(gap, 0.01f);
    EXPECT_LT(depth, 0.02f);
  }
}

}  // namespace
