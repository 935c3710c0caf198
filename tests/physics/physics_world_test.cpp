// The physics server on its own: bodies, forces, contacts, triggers, joints,
// queries. Scenes are built in code, a few bodies each.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"

namespace {

using glm::vec3;
using rf::BodyDesc;
using rf::BodyId;
using rf::ColliderDesc;
using rf::ColliderId;
using rf::ContactPhase;
using rf::ForceMode;
using rf::PhysicsWorld;
using rf::Pose;
using rf::ShapeDesc;

Pose at(vec3 p) { return Pose{p, glm::quat(1, 0, 0, 0)}; }

struct World : ::testing::Test {
  PhysicsWorld world;

  BodyId body(vec3 pos, ShapeDesc shape, float mass = 1.0f, uint64_t user = 0) {
    BodyDesc d;
    d.pose = at(pos);
    d.mass = mass;
    d.user = user;
    BodyId b = world.createBody(d);
    ColliderDesc c;
    c.shape = shape;
    c.body = b;
    c.user = user;
    world.createCollider(c);
    return b;
  }
  ColliderId staticBox(vec3 pos, vec3 half, uint64_t user = 0, bool trigger = false, int layer = 0) {
    ColliderDesc c;
    c.shape = ShapeDesc::box(half);
    c.pose = at(pos);
    c.user = user;
    c.isTrigger = trigger;
    c.layer = layer;
    return world.createCollider(c);
  }
  ColliderId ground() { return staticBox(vec3(0, -0.5f, 0), vec3(50, 0.5f, 50), 99); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
};

// ---- forces

TEST_F(World, EachForceModeGivesItsVelocityChangeOnATwoKilogramBody) {
  world.setGravity(vec3(0));
  struct Case {
    ForceMode mode;
    float expected;  // dv along x for an input of 10
  } cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    BodyId b = body(vec3(0, 10, z += 5.0f), ShapeDesc::sphere(0.5f), 2.0f);
    world.addForce(b, vec3(10, 0, 0), c.mode);
    world.step();
    EXPECT_NEAR(world.velocity(b).x, c.expected, 1e-5f) << "mode " << int(c.mode);
    world.step();  // a force added once acts for one step only
    EXPECT_NEAR(world.velocity(b).x, c.expected, 1e-5f) << "mode " << int(c.mode);
  }
}

TEST_F(World, EachTorqueModeGivesItsAngularVelocityChange) {
  world.setGravity(vec3(0));
  const float inertia = 0.4f * 2.0f * 0.5f * 0.5f;  // solid ball, 2 kg, radius 0.5
  struct Case {
    ForceMode mode;
    float expected;
  } cases[] = {
      {ForceMode::Force, 1.0f / inertia * 0.02f},
      {ForceMode::Acceleration, 1.0f * 0.02f},
      {ForceMode::Impulse, 1.0f / inertia},
      {ForceMode::VelocityChange, 1.0f},
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    BodyId b = body(vec3(0, 10, z += 5.0f), ShapeDesc::sphere(0.5f), 2.0f);
    world.setAngularDrag(b, 0.0f);
    world.setMaxAngularVelocity(b, 100.0f);
    world.addTorque(b, vec3(0, 1, 0), c.mode);
    world.step();
    EXPECT_NEAR(world.angularVelocity(b).y, c.expected, 1e-4f) << "mode " << int(c.mode);
  }
}

// A force is a steady push through the step's substeps, as gravity is: a body starting
// from rest covers half a dt^2 (plus the substeps' rounding), not the whole a dt^2 a
// kick at the start of the step would give.
TEST_F(World, AForceIsASteadyPushOverTheStepNotAKickAtItsStart) {
  world.setGravity(vec3(0));
  BodyId b = body(vec3(0, 10, 0), ShapeDesc::sphere(0.5f), 2.0f);
  world.addForce(b, vec3(200, 0, 0), ForceMode::Force);  // 100 units/s^2
  world.step();
  const float n = float(world.substeps()), dt = 0.02f, a = 100.0f;
  EXPECT_NEAR(world.velocity(b).x, a * dt, 1e-3f);
  EXPECT_NEAR(world.bodyPose(b).position.x, 0.5f * a * dt * dt * (1 + 1 / n), 1e-4f);
}

// A spring pull is worked out again before every substep: on a light body a stiff,
// strongly damped spring settles (damping x step / mass is 5 here; worked out once per
// step it would throw the body back and forth ever harder). The anchor, a point fixed
// on the body, ends on the goal.
TEST_F(World, AStiffDampedSpringPullSettlesALightBodyOnTheGoal) {
  world.setGravity(vec3(0));
  BodyId b = body(vec3(0, 10, 0), ShapeDesc::sphere(0.05f), 0.2f);
  rf::SpringPull pull;
  pull.probe = b;
  pull.anchor = vec3(0, 0.1f, 0);  // 0.1 above the centre
  pull.goal = vec3(1, 10.1f, 0);
  pull.stiffness = 600;
  pull.damping = 50;
  float fastest = 0;
  for (int i = 0; i < 50; ++i) {
    world.addSpringPull(b, pull);
    world.step();
    fastest = std::max(fastest, glm::length(world.velocity(b)));
  }
  const Pose p = world.bodyPose(b);
  EXPECT_LT(glm::distance(p.position + p.rotation * pull.anchor, pull.goal), 0.01f);
  EXPECT_LT(glm::length(world.velocity(b)), 0.01f);
  EXPECT_LT(fastest, 13.0f) << "no faster than the undamped spring's 1 unit swing";
  world.step();  // a pull lasts one step, as a force does
  const vec3 at = world.bodyPose(b).position;
  world.setVelocity(b, vec3(1, 0, 0));
  world.step();
  EXPECT_NEAR(world.bodyPose(b).position.x - at.x, 0.02f, 1e-3f) << "no pull left";
}

// Damped by the probe's speed, a pull on another body brakes that body for the probe's
// motion; with dampTarget it brakes the target's own motion and leaves the probe's.
TEST_F(World, ASpringPullDampsByTheProbeOrByTheTarget) {
  world.setGravity(vec3(0));
  for (const bool dampTarget : {false, true}) {
    BodyId probe = body(vec3(0, 10, 0), ShapeDesc::sphere(0.1f), 1.0f);
    BodyId target = body(vec3(3, 10, 0), ShapeDesc::sphere(0.1f), 1.0f);
    world.setVelocity(probe, vec3(0, 0, 1));
    world.setVelocity(target, vec3(1, 0, 0));
    world.step();  // the set velocities reach the simulation
    rf::SpringPull pull;
    pull.probe = probe;
    pull.goal = world.bodyPose(probe).position + vec3(0, 0, 0.02f);  // almost no stretch
    pull.damping = 10;
    pull.dampTarget = dampTarget;
    world.addSpringPull(target, pull);
    world.step();
    const vec3 v = world.velocity(target);
    if (dampTarget) {
      EXPECT_NEAR(v.x, 1 - 10 * 0.02f, 0.02f) << "its own speed braked";
      EXPECT_NEAR(v.z, 0, 1e-3f);
    } else {
      EXPECT_NEAR(v.x, 1, 1e-3f);
      EXPECT_NEAR(v.z, -10 * 0.02f, 0.02f) << "braked for the probe's speed";
    }
  }
}

// Past its longest stretch the pull is no stronger: a goal 10 units off pulls as one
// 1 unit off with maxStretch 1.
TEST_F(World, ASpringPullCountsItsStretchUpToMaxStretch) {
  world.setGravity(vec3(0));
  for (const float maxStretch : {std::numeric_limits<float>::infinity(), 1.0f}) {
    BodyId b = body(vec3(0, 10, 0), ShapeDesc::sphere(0.1f), 1.0f);
    rf::SpringPull pull;
    pull.probe = b;
    pull.goal = vec3(10, 10, 0);
    pull.stiffness = 5;
    pull.maxStretch = maxStretch;
    world.addSpringPull(b, pull);
    world.step();
    const float force = std::isinf(maxStretch) ? 50.0f : 5.0f;
    EXPECT_NEAR(world.velocity(b).x, force * 0.02f, 0.01f) << maxStretch;
  }
}

// A brake takes up to its deceleration off the speed and spin, substep by substep,
// and never turns the motion back: a steady push weaker than the brake leaves a body
// at rest, a stronger one moves it by the difference. It lasts one step.
TEST_F(World, ABrakeHoldsABodyAgainstAWeakerPushForOneStep) {
  world.setGravity(vec3(0));
  BodyId held = body(vec3(0, 10, 0), ShapeDesc::sphere(0.1f), 2.0f);
  BodyId pushed = body(vec3(5, 10, 0), ShapeDesc::sphere(0.1f), 2.0f);
  BodyId spinning = body(vec3(-5, 10, 0), ShapeDesc::sphere(0.1f), 2.0f);
  world.setVelocity(held, vec3(0.5f, 0, 0));
  world.setAngularVelocity(spinning, vec3(0, 3, 0));
  world.step();  // the set velocities reach the simulation
  for (int i = 0; i < 25; ++i) {
    world.addForce(held, vec3(0, 0, 2 * 4.0f));     // 4 units/s^2 against a brake of 5
    world.addForce(pushed, vec3(0, 0, 2 * 15.0f));  // 15 against 5
    for (BodyId b : {held, pushed, spinning}) world.addBrake(b, 5, 50);
    world.step();
  }
  EXPECT_LT(glm::length(world.velocity(held)), 0.01f) << "its speed braked away, the push held";
  EXPECT_NEAR(world.velocity(pushed).z, 0.5f * (15 - 5), 0.05f);
  EXPECT_LT(glm::length(world.angularVelocity(spinning)), 1e-3f) << "3 rad/s braked at 50 per second";
  world.setVelocity(held, vec3(1, 0, 0));
  world.step();
  world.step();
  EXPECT_NEAR(world.velocity(held).x, 1, 1e-4f) << "no brake left";
}

TEST_F(World, ABodyFallsHalfGTSquaredInOneSecond) {
  BodyId b = body(vec3(0, 100, 0), ShapeDesc::sphere(0.5f));
  steps(50);  // 1 s of 0.02 s steps
  float fallen = 100.0f - world.bodyPose(b).position.y;
  EXPECT_NEAR(fallen, 0.5f * 9.81f, 0.1f);
}

TEST_F(World, ForceAtPositionAlsoTurnsAndExplosionFallsOffWithDistance) {
  world.setGravity(vec3(0));
  BodyId b = body(vec3(0, 0, 0), ShapeDesc::sphere(0.5f), 1.0f);
  world.setMaxAngularVelocity(b, 100.0f);
  world.addForceAtPosition(b, vec3(0, 0, 1), vec3(1, 0, 0), ForceMode::Impulse);
  world.step();
  EXPECT_NEAR(world.velocity(b).z, 1.0f, 1e-5f);
  EXPECT_LT(world.angularVelocity(b).y, -1.0f) << "an off-centre push turns the body";

  // Explosion: strength * (1 - d / r) along centre -> body, nothing beyond r.
  struct Case {
    vec3 centre;
    float radius;
    float upwards;
    vec3 expected;
  } cases[] = {
      {vec3(-2, 10, 0), 4.0f, 0.0f, vec3(5, 0, 0)},   // d = 2 of 4: half strength
      {vec3(-5, 10, 0), 4.0f, 0.0f, vec3(0)},         // outside the radius
      {vec3(-3, 10, 0), 0.0f, 0.0f, vec3(10, 0, 0)},  // radius 0: full strength
      {vec3(0, 10, 0), 5.0f, 0.0f, vec3(0, 10, 0)},   // at the centre: straight up
      {vec3(-1, 10, 0), 0.0f, 1.0f, vec3(10, 10, 0) / std::sqrt(2.0f)},
  };
  float z = 0.0f;
  for (Case c : cases) {
    z += 5.0f;
    c.centre.z += z;
    BodyId e = body(vec3(0, 10, z), ShapeDesc::sphere(0.5f), 1.0f);
    world.addExplosionForce(e, 10.0f, c.centre, c.radius, c.upwards, ForceMode::VelocityChange);
    world.step();
    vec3 v = world.velocity(e);
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
  }
}

TEST_F(World, BadValuesAreIgnoredAndLeaveTheBodyAsItWas) {
  BodyId b = body(vec3(0, 1, 0), ShapeDesc::box(vec3(0.5f)), 3.0f);
  world.setMass(b, -1.0f);
  world.setMass(b, NAN);
  world.setDrag(b, -2.0f);
  world.addForce(b, vec3(NAN, 0, 0), ForceMode::Impulse);
  world.setVelocity(b, vec3(INFINITY, 0, 0));
  world.teleportBody(b, at(vec3(NAN)));
  EXPECT_EQ(world.mass(b), 3.0f);
  EXPECT_EQ(world.drag(b), 0.0f);
  EXPECT_EQ(world.velocity(b), vec3(0));
  EXPECT_EQ(world.bodyPose(b).position, vec3(0, 1, 0));
  ColliderDesc bad;
  bad.shape = ShapeDesc::sphere(NAN);
  EXPECT_FALSE(world.createCollider(bad)) << "a shape of NaN size is refused";
  BodyDesc negative;
  negative.mass = -5.0f;
  EXPECT_EQ(world.mass(world.createBody(negative)), 1.0f) << "falls back to the default mass";
}

TEST_F(World, StaleHandlesAreInert) {
  BodyId b = body(vec3(0), ShapeDesc::sphere(0.5f));
  world.destroyBody(b);
  EXPECT_FALSE(world.valid(b));
  BodyId again = body(vec3(3, 0, 0), ShapeDesc::sphere(0.5f));  // clear of the old, now static, collider
  EXPECT_EQ(again.index, b.index) << "the slot is reused";
  world.addForce(b, vec3(100, 0, 0), ForceMode::VelocityChange);
  world.step();
  EXPECT_EQ(world.velocity(again).x, 0.0f) << "the old handle does not reach the new body";
}

TEST_F(World, SleepingBodiesWakeForAForceAndTheForceActs) {
  ground();
  BodyId b = body(vec3(0, 0.5f, 0), ShapeDesc::box(vec3(0.5f)));
  steps(200);
  ASSERT_TRUE(world.isSleeping(b));
  world.addForce(b, vec3(0, 0, 50), ForceMode::Impulse);
  EXPECT_FALSE(world.isSleeping(b));
  world.step();
  EXPECT_GT(world.velocity(b).z, 40.0f);
  world.sleep(b);
  EXPECT_TRUE(world.isSleeping(b));
  world.wakeUp(b);
  EXPECT_FALSE(world.isSleeping(b));
}

TEST_F(World, ATeleportWakesASleepingBodyOnlyWhenItMovesIt) {
  // The physics system writes a nested body's transform back every frame it is drawn;
  // put back where it lies, a resting body goes on sleeping.
  ground();
  BodyId b = body(vec3(0, 0.5f, 0), ShapeDesc::box(vec3(0.5f)));
  steps(200);
  ASSERT_TRUE(world.isSleeping(b));
  const Pose rest = world.bodyPose(b);
  for (int i = 0; i < 10; ++i) {
    world.teleportBody(b, rest);
    world.step();
  }
  EXPECT_TRUE(world.isSleeping(b));
  world.teleportBody(b, at(rest.position + vec3(0, 0.2f, 0)));
  EXPECT_FALSE(world.isSleeping(b));
  steps(5);
  EXPECT_LT(world.bodyPose(b).position.y, rest.position.y + 0.2f) << "awake, it falls back";
}

TEST_F(World, SpeedIsCappedEngineWide) {
  world.setGravity(vec3(0));
  world.setMaxSpeed(50.0f);
  BodyId b = body(vec3(0), ShapeDesc::sphere(0.2f));
  world.addForce(b, vec3(0, 0, 1000), ForceMode::VelocityChange);
  world.step();
  EXPECT_NEAR(glm::length(world.velocity(b)), 50.0f, 1e-3f);
}

// ---- contacts

struct Hits {
  int begin = 0, stay = 0, end = 0;
  vec3 beginImpulse{0};
};

// A wide static floor whose top face is y = 0.
ColliderDesc groundDesc() {
  ColliderDesc g;
  g.shape = ShapeDesc::box(vec3(50, 0.5f, 50));
  g.pose = at(vec3(0, -0.5f, 0));
  return g;
}

Hits countContacts(PhysicsWorld& w, uint64_t userA, uint64_t userB, Hits h = {}) {
  for (const auto& e : w.contactEvents()) {
    bool match = (e.userA == userA && e.userB == userB) || (e.userA == userB && e.userB == userA);
    if (!match) continue;
    if (e.phase == ContactPhase::Begin) {
      h.begin++;
      h.beginImpulse = e.userA == userA ? e.impulse : -e.impulse;
    }
    if (e.phase == ContactPhase::Stay) h.stay++;
    if (e.phase == ContactPhase::End) h.end++;
  }
  return h;
}
Hits countTriggers(PhysicsWorld& w, uint64_t userA, uint64_t userB, Hits h = {}) {
  for (const auto& e : w.triggerEvents()) {
    bool match = (e.userA == userA && e.userB == userB) || (e.userA == userB && e.userB == userA);
    if (!match) continue;
    if (e.phase == ContactPhase::Begin) h.begin++;
    if (e.phase == ContactPhase::Stay) h.stay++;
    if (e.phase == ContactPhase::End) h.end++;
  }
  return h;
}

TEST_F(World, ContactImpulseGrowsWithDropHeightAndIsReadOnBegin) {
  float previous = 0.0f;
  for (float height : {0.25f, 1.0f, 4.0f, 16.0f}) {
    PhysicsWorld w;
    ColliderDesc g = groundDesc();
    g.user = 99;
    w.createCollider(g);
    BodyDesc d;
    d.pose = at(vec3(0, height + 0.5f, 0));
    d.mass = 2.0f;
    BodyId b = w.createBody(d);
    ColliderDesc c;
    c.shape = ShapeDesc::box(vec3(0.5f));
    c.body = b;
    c.user = 1;
    w.createCollider(c);
    Hits h;
    for (int i = 0; i < 200 && h.begin == 0; ++i) {
      w.step();
      h = countContacts(w, 1, 99);
    }
    ASSERT_EQ(h.begin, 1) << "height " << height;
    float impulse = glm::length(h.beginImpulse);
    float expected = 2.0f * std::sqrt(2.0f * 9.81f * height);  // m * v at impact
    EXPECT_GT(h.beginImpulse.y, 0.0f) << "the ground pushes the box up";
    EXPECT_NEAR(impulse, expected, 0.25f * expected + 0.5f) << "height " << height;
    EXPECT_GT(impulse, previous) << "height " << height;
    previous = impulse;
  }
}

TEST_F(World, AJointedGroupLandsWithAllItsMomentumOnEveryFirstTouch) {
  // Four 0.5 kg boxes joined in a loose chain, dropped from 2 m standing on end or
  // lying flat: the first limb down takes the momentum of the whole chain however the
  // joints then pass it on, and so does each limb that lands flat beside it.
  struct Row {
    const char* what;
    vec3 link;  // from one box to the next
  };
  const Row rows[] = {{"standing on end", vec3(0, 0.5f, 0)}, {"lying flat", vec3(0.5f, 0, 0)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PhysicsWorld w;
    ColliderDesc g = groundDesc();
    g.user = 99;
    w.createCollider(g);
    std::vector<BodyId> chain;
    for (int i = 0; i < 4; ++i) {
      BodyDesc d;
      d.pose = at(vec3(0, 2.2f, 0) + r.link * float(i));
      d.mass = 0.5f;
      chain.push_back(w.createBody(d));
      ColliderDesc c;
      c.shape = ShapeDesc::box(vec3(0.2f));
      c.body = chain.back();
      c.user = uint64_t(i + 1);
      w.createCollider(c);
      if (i == 0) continue;
      rf::JointDesc j;
      j.body = chain[size_t(i)];
      j.connected = chain[size_t(i - 1)];
      j.anchor = -r.link * 0.5f;
      j.limits.linear = {rf::JointMotion::Locked, rf::JointMotion::Locked, rf::JointMotion::Locked};
      j.limits.angular = {rf::JointMotion::Free, rf::JointMotion::Free, rf::JointMotion::Free};
      w.createJoint(j);
    }
    const float expected = 2.0f * std::sqrt(2.0f * 9.81f * 2.0f);  // the chain's m * v
    int begins = 0;
    for (int i = 0; i < 100 && begins == 0; ++i) {
      w.step();
      for (uint64_t box = 1; box <= 4; ++box) {
        Hits h = countContacts(w, box, 99);
        if (h.begin == 0) continue;
        begins++;
        EXPECT_GT(h.beginImpulse.y, 0.0f) << "box " << box;
        EXPECT_NEAR(glm::length(h.beginImpulse), expected, 0.2f * expected) << "box " << box;
      }
    }
    EXPECT_GE(begins, 1);
  }
}

// A 1 kg box held out level on a pivot (gravity's torque 4.9 N m): joint friction
// under that torque slows the fall, over it holds the box still, and switched off
// again lets it fall as before.
TEST_F(World, JointFrictionHoldsAPoseAgainstLessTorqueThanItself) {
  struct Case {
    float torque;
    float lowSpin, highSpin;  // rad/s after 0.2 s (the locked pivot itself lets ~0.08 through)
  } cases[] = {{0, 3, 4.5f}, {2, 1.9f, 2.6f}, {8, 0, 0.1f}};  // 2: (4.9 - 2) / 4.9 of the free spin
  float free = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.torque);
    PhysicsWorld w;
    BodyDesc d;
    d.pose = at(vec3(0.5f, 2, 0));
    d.mass = 1;
    const BodyId b = w.createBody(d);
    ColliderDesc box;
    box.shape = ShapeDesc::box(vec3(0.1f));
    box.body = b;
    w.createCollider(box);
    rf::JointDesc j;
    j.body = b;
    j.anchor = vec3(-0.5f, 0, 0);
    j.limits.linear = {rf::JointMotion::Locked, rf::JointMotion::Locked, rf::JointMotion::Locked};
    j.limits.angular = {rf::JointMotion::Free, rf::JointMotion::Free, rf::JointMotion::Free};
    const rf::JointId joint = w.createJoint(j);
    w.setJointFriction(joint, c.torque);
    for (int i = 0; i < 10; ++i) w.step();
    const float spin = glm::length(w.angularVelocity(b));
    EXPECT_GE(spin, c.lowSpin);
    EXPECT_LE(spin, c.highSpin);
    if (c.torque == 0) free = spin;
    w.setJointFriction(joint, 0);
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_GT(glm::length(w.angularVelocity(b)), c.torque == 0 ? free : 1.5f) << "friction off";
  }
}

TEST_F(World, ContactsBeginOnceStayAndEndWhenTheBodyLeaves) {
  ground();
  BodyId b = body(vec3(0, 1.0f, 0), ShapeDesc::sphere(0.5f), 1.0f, 1);
  Hits h;
  for (int i = 0; i < 50; ++i) {
    world.step();
    h = countContacts(world, 1, 99, h);
  }
  EXPECT_EQ(h.begin, 1);
  EXPECT_GT(h.stay, 10);
  EXPECT_EQ(h.end, 0) << "resting, even asleep, keeps the contact";
  world.teleportBody(b, at(vec3(0, 5, 0)));
  world.step();
  h = countContacts(world, 1, 99, h);
  EXPECT_EQ(h.end, 1);
}

TEST_F(World, DestroyingOrDisablingAColliderEndsItsPairsAtOnce) {
  ground();
  BodyId b = body(vec3(0, 0.5f, 0), ShapeDesc::box(vec3(0.5f)), 1.0f, 1);
  ColliderId volume = staticBox(vec3(0, 0.5f, 0), vec3(2), 7, true);
  steps(3);
  world.clearEvents();

  world.setColliderEnabled(volume, false);
  EXPECT_EQ(countTriggers(world, 1, 7).end, 1);
  world.setColliderEnabled(volume, true);
  world.step();
  EXPECT_EQ(countTriggers(world, 1, 7).begin, 1) << "enabled again, it enters again";

  world.clearEvents();
  world.destroyBody(b);  // its collider stays, static now: still touching the volume
  EXPECT_TRUE(world.triggerEvents().empty());
  world.destroyCollider(volume);
  Hits h = countTriggers(world, 1, 7);
  EXPECT_EQ(h.end, 1);
  EXPECT_EQ(h.begin, 0);
}

TEST_F(World, TriggerEntersAndExitsOnceForABodyPassingThrough) {
  // The volume is static, or sits on a kinematic body.
  for (bool onKinematic : {false, true}) {
    PhysicsWorld w;
    w.setGravity(vec3(0));
    ColliderDesc v;
    v.shape = ShapeDesc::box(vec3(1));
    v.isTrigger = true;
    v.user = 7;
    if (onKinematic) {
      BodyDesc k;
      k.pose = at(vec3(0, 0, 0));
      k.isKinematic = true;
      v.body = w.createBody(k);
    }
    w.createCollider(v);
    BodyDesc d;
    d.pose = at(vec3(-4, 0, 0));
    BodyId b = w.createBody(d);
    ColliderDesc c;
    c.shape = ShapeDesc::sphere(0.25f);
    c.body = b;
    c.user = 1;
    w.createCollider(c);
    w.setVelocity(b, vec3(5, 0, 0));
    Hits h;
    for (int i = 0; i < 100; ++i) {
      w.step();
      h = countTriggers(w, 1, 7, h);
    }
    EXPECT_GT(w.bodyPose(b).position.x, 4.0f) << "passes through: no push from a trigger";
    EXPECT_EQ(h.begin, 1) << (onKinematic ? "kinematic" : "static");
    EXPECT_EQ(h.end, 1) << (onKinematic ? "kinematic" : "static");
    EXPECT_GT(h.stay, 5);
  }
}

TEST_F(World, TriggersNeedABodyOnOneSide) {
  ColliderId volume = staticBox(vec3(0), vec3(1), 7, true);
  staticBox(vec3(0.5f, 0, 0), vec3(0.5f), 8);
  steps(3);
  EXPECT_EQ(countTriggers(world, 7, 8).begin + countTriggers(world, 7, 8).stay, 0);
  (void)volume;
}

TEST_F(World, KinematicBodiesPushDynamicOnesAndSwitchingBackKeepsContact) {
  world.setGravity(vec3(0));
  BodyDesc k;
  k.pose = at(vec3(0, 0, 0));
  k.isKinematic = true;
  BodyId pusher = world.createBody(k);
  ColliderDesc pc;
  pc.shape = ShapeDesc::box(vec3(0.5f));
  pc.body = pusher;
  pc.user = 5;
  world.createCollider(pc);
  BodyId ball = body(vec3(1.0f, 0, 0), ShapeDesc::sphere(0.25f), 1.0f, 1);
  for (int i = 1; i <= 20; ++i) {
    world.moveKinematic(pusher, at(vec3(0.05f * i, 0, 0)));
    world.step();
  }
  EXPECT_GT(world.velocity(ball).x, 2.0f) << "the moving kinematic box pushes the ball";
  EXPECT_NEAR(world.velocity(pusher).x, 2.5f, 1e-3f) << "a kinematic body's velocity follows its moves";
  Pose home = world.bodyPose(pusher);
  world.moveKinematic(pusher, at(vec3(0, 30, 0)));
  world.step();
  EXPECT_EQ(world.velocity(pusher), vec3(0)) << "a jump beyond the speed cap is a reset";
  world.moveKinematic(pusher, home);
  world.step();

  // Making the pusher dynamic keeps its pose and does not restart its contact.
  world.setVelocity(ball, vec3(0));
  world.teleportBody(ball, at(vec3(world.bodyPose(pusher).position.x + 0.75f, 0, 0)));
  steps(2);
  Pose before = world.bodyPose(pusher);
  world.clearEvents();
  world.setKinematic(pusher, false);
  EXPECT_EQ(world.bodyPose(pusher).position, before.position);
  EXPECT_TRUE(world.contactEvents().empty());
  world.step();
  Hits h = countContacts(world, 5, 1);
  EXPECT_EQ(h.begin, 0);
  EXPECT_EQ(h.end, 0);
  EXPECT_EQ(h.stay, 1);
}

TEST_F(World, IgnoredPairsPassThroughEachOther) {
  ColliderId g = ground();
  BodyDesc d;
  d.pose = at(vec3(0, 2, 0));
  BodyId b = world.createBody(d);
  ColliderDesc c;
  c.shape = ShapeDesc::sphere(0.5f);
  c.body = b;
  c.user = 1;
  ColliderId ball = world.createCollider(c);
  steps(60);
  ASSERT_GT(world.bodyPose(b).position.y, 0.3f);
  world.setIgnoreCollision(ball, g);
  EXPECT_EQ(countContacts(world, 1, 99).end, 1) << "the touching pair ends when ignored";
  steps(30);
  EXPECT_LT(world.bodyPose(b).position.y, -0.5f) << "falls through the ignored ground";
  EXPECT_TRUE(world.isIgnoringCollision(g, ball));
}

// The pair filter skips its lookup for colliders in no ignored pair; that count must
// follow un-ignoring and destruction, or a new collider in a reused slot (or a pair no
// longer ignored) would be judged by stale state.
TEST_F(World, IgnoringEndsWithUnignoreAndWithTheColliderDestroyed) {
  ColliderId g = ground();
  BodyDesc d;
  d.pose = at(vec3(0, 2, 0));
  BodyId b = world.createBody(d);
  ColliderDesc c;
  c.shape = ShapeDesc::sphere(0.5f);
  c.body = b;
  ColliderId ball = world.createCollider(c);
  world.setIgnoreCollision(ball, g);
  world.setIgnoreCollision(ball, g, false);
  EXPECT_FALSE(world.isIgnoringCollision(ball, g));
  steps(60);
  EXPECT_GT(world.bodyPose(b).position.y, 0.3f) << "lands on the ground no longer ignored";
  world.setIgnoreCollision(ball, g);
  world.destroyCollider(g);
  ColliderId again = ground();
  EXPECT_FALSE(world.isIgnoringCollision(ball, again));
  steps(60);
  EXPECT_GT(world.bodyPose(b).position.y, 0.3f) << "a new ground is not ignored";
}

TEST_F(World, MaterialsAverageFrictionAndBounciness) {
  struct Case {
    float friction, bounciness;    // both surfaces
    float minSlide, maxSlide;      // distance a box launched at 5 units/s slides
    float minRebound, maxRebound;  // height a ball dropped from 2 comes back up
  } cases[] = {
      {0.0f, 0.0f, 4.9f, 100.0f, 0.0f, 0.05f},
      {1.0f, 0.0f, 0.9f, 1.6f, 0.0f, 0.05f},
      {0.5f, 1.0f, 1.8f, 3.2f, 1.5f, 2.1f},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    rf::PhysicsMaterial m{c.friction, c.bounciness};
    ColliderDesc g = groundDesc();
    g.material = m;
    w.createCollider(g);
    auto make = [&](vec3 pos, ShapeDesc shape) {
      BodyDesc d;
      d.pose = at(pos);
      BodyId b = w.createBody(d);
      ColliderDesc cd;
      cd.shape = shape;
      cd.body = b;
      cd.material = m;
      w.createCollider(cd);
      return b;
    };
    BodyId box = make(vec3(0, 0.25f, 0), ShapeDesc::box(vec3(0.25f)));
    BodyId ball = make(vec3(0, 2.25f, 10), ShapeDesc::sphere(0.25f));
    for (int i = 0; i < 5; ++i) w.step();  // settle the box
    w.setVelocity(box, vec3(5, 0, 0));
    float rebound = 0.0f;
    bool landed = false;
    for (int i = 0; i < 50; ++i) {
      w.step();
      float y = w.bodyPose(ball).position.y - 0.25f;
      // Landed once it goes up: a step of 0.02 s may start and end in the air.
      if (y < 0.3f && w.velocity(ball).y > 0.0f) landed = true;
      if (landed) rebound = std::max(rebound, y);
    }
    float slide = w.bodyPose(box).position.x;
    EXPECT_GE(slide, c.minSlide) << "friction " << c.friction;
    EXPECT_LE(slide, c.maxSlide) << "friction " << c.friction;
    EXPECT_GE(rebound, c.minRebound) << "bounciness " << c.bounciness;
    EXPECT_LE(rebound, c.maxRebound) << "bounciness " << c.bounciness;
  }
}

// ---- compound bodies

TEST_F(World, AColliderOnABodyReportsThatBodyAndItsOwnIdentity) {
  ground();
  BodyDesc d;
  d.pose = at(vec3(0, 2, 0));
  d.user = 50;
  BodyId b = world.createBody(d);
  ColliderDesc main;
  main.shape = ShapeDesc::sphere(0.3f);
  main.body = b;
  main.user = 1;
  world.createCollider(main);
  ColliderDesc foot;  // an offset child part of the same body
  foot.shape = ShapeDesc::box(vec3(0.2f));
  foot.body = b;
  foot.pose = at(vec3(0, -1.0f, 0));
  foot.user = 2;
  ColliderId footId = world.createCollider(foot);
  EXPECT_EQ(world.colliderBody(footId), b);
  EXPECT_NEAR(world.centerOfMass(b).y, -0.5f, 0.3f) << "the centre of mass follows both parts";

  Hits h;
  for (int i = 0; i < 100 && h.begin == 0; ++i) {
    world.step();
    h = countContacts(world, 2, 99);
  }
  ASSERT_EQ(h.begin, 1) << "the foot (not the ball) lands";
  for (const auto& e : world.contactEvents()) {
    if (e.phase != ContactPhase::Begin) continue;
    bool aIsFoot = e.userA == 2;
    EXPECT_EQ(aIsFoot ? e.bodyA : e.bodyB, b);
    EXPECT_EQ(aIsFoot ? e.bodyUserA : e.bodyUserB, 50u);
  }

  rf::RayHit hit;
  Pose p = world.colliderWorldPose(footId);
  ASSERT_TRUE(world.raycast(p.position + vec3(5, 0, 0), vec3(-1, 0, 0), hit));
  EXPECT_EQ(hit.collider, footId);
  EXPECT_EQ(hit.body, b);
}

// ---- joints

TEST_F(World, FreeingAJointsLinearMotionLetsTheBodiesDriftApart) {
  world.setGravity(vec3(0));
  BodyId a = body(vec3(0, 0, 0), ShapeDesc::box(vec3(0.25f)));
  BodyId b = body(vec3(1, 0, 0), ShapeDesc::box(vec3(0.25f)));
  rf::JointDesc j;
  j.body = a;
  j.connected = b;
  j.anchor = vec3(0.5f, 0, 0);
  j.limits.linear = {rf::JointMotion::Locked, rf::JointMotion::Locked, rf::JointMotion::Locked};
  j.limits.angular = {rf::JointMotion::Limited, rf::JointMotion::Limited, rf::JointMotion::Limited};
  j.limits.lowAngularXLimit = -20;
  j.limits.highAngularXLimit = 40;
  j.limits.angularYLimit = 30;
  j.limits.angularZLimit = 10;
  rf::JointId joint = world.createJoint(j);
  ASSERT_TRUE(world.valid(joint));
  auto pull = [&] {
    for (int i = 0; i < 25; ++i) {
      world.addForce(a, vec3(-1, 0, 0), ForceMode::VelocityChange);
      world.addForce(b, vec3(1, 0, 0), ForceMode::VelocityChange);
      world.step();
    }
  };
  auto gap = [&] { return glm::length(world.bodyPose(b).position - world.bodyPose(a).position); };
  pull();
  EXPECT_NEAR(gap(), 1.0f, 0.05f) << "locked: the bodies stay joined";

  rf::JointLimits free = world.jointLimits(joint);
  free.linear = {rf::JointMotion::Free, rf::JointMotion::Free, rf::JointMotion::Free};
  world.setJointLimits(joint, free);
  pull();
  EXPECT_GT(gap(), 3.0f) << "free: they drift apart";

  rf::JointLimits limited = free;
  limited.linear = {rf::JointMotion::Limited, rf::JointMotion::Limited, rf::JointMotion::Limited};
  limited.linearLimit = 0.5f;
  world.teleportBody(b, at(vec3(1, 0, 0)));
  world.teleportBody(a, at(vec3(0, 0, 0)));
  world.setJointLimits(joint, limited);
  pull();
  EXPECT_NEAR(gap(), 1.5f, 0.1f) << "limited: up to the limit";

  world.destroyJoint(joint);
  EXPECT_FALSE(world.valid(joint));
}

TEST_F(World, AJointToTheWorldHoldsABodyUp) {
  BodyId a = body(vec3(0, 5, 0), ShapeDesc::sphere(0.25f));
  rf::JointDesc j;
  j.body = a;
  j.limits.linear = {rf::JointMotion::Locked, rf::JointMotion::Locked, rf::JointMotion::Locked};
  world.createJoint(j);
  steps(50);
  EXPECT_NEAR(world.bodyPose(a).position.y, 5.0f, 0.02f);
}

// A fresh start (a scene load) rebuilds Bullet's side and puts back what the world holds:
// a body in flight keeps its motion and still lands on the ground, a body jointed to the
// world stays up, and freed slots are handed out lowest first.
TEST_F(World, AFreshStartKeepsWhatTheWorldHoldsAndReusesTheLowestSlots) {
  ground();
  BodyId spare1 = body(vec3(10, 5, 0), ShapeDesc::sphere(0.25f));
  BodyId ball = body(vec3(0, 3, 0), ShapeDesc::sphere(0.25f));
  BodyId spare3 = body(vec3(-10, 5, 0), ShapeDesc::sphere(0.25f));
  BodyId held = body(vec3(3, 5, 0), ShapeDesc::sphere(0.25f));
  rf::JointDesc j;
  j.body = held;
  j.limits.linear = {rf::JointMotion::Locked, rf::JointMotion::Locked, rf::JointMotion::Locked};
  world.createJoint(j);
  world.setVelocity(ball, vec3(1, 0, 0));
  steps(10);
  const Pose before = world.bodyPose(ball);
  const vec3 v = world.velocity(ball);
  world.destroyBody(spare1);
  world.destroyBody(spare3);

  world.startAfresh();
  EXPECT_EQ(world.bodyPose(ball).position, before.position);
  EXPECT_EQ(world.velocity(ball), v);
  steps(100);
  EXPECT_NEAR(world.bodyPose(ball).position.y, 0.25f, 0.02f) << "lands on the ground put back";
  EXPECT_GT(world.bodyPose(ball).position.x, 1.0f) << "kept its motion";
  EXPECT_NEAR(world.bodyPose(held).position.y, 5.0f, 0.02f) << "the joint was put back";
  EXPECT_EQ(body(vec3(0, 9, 0), ShapeDesc::sphere(0.25f)).index, spare1.index);
  EXPECT_EQ(body(vec3(2, 9, 0), ShapeDesc::sphere(0.25f)).index, spare3.index);
}

TEST_F(World, AnAngularLimitStopsTheTurnAboutTheJointAxis) {
  // The joint's x axis is given in the body's frame; turning about it stops
  // at the limit, turning about a locked axis does not happen.
  struct Case {
    vec3 axis, secondary, torque;
    float expected;  // degrees turned
  } cases[] = {
      {vec3(1, 0, 0), vec3(0, 1, 0), vec3(2, 0, 0), 30.0f},
      {vec3(0, 0, 1), vec3(0, 1, 0), vec3(0, 0, -2), 30.0f},
      {vec3(0, 0, 1), vec3(0, 1, 0), vec3(2, 0, 0), 0.0f},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    w.setGravity(vec3(0));
    BodyDesc s;
    s.isKinematic = true;
    BodyId base = w.createBody(s);
    BodyDesc a;
    BodyId arm = w.createBody(a);
    ColliderDesc cd;
    cd.shape = ShapeDesc::box(vec3(0.5f, 0.1f, 0.1f));
    cd.body = arm;
    w.createCollider(cd);
    w.setMaxAngularVelocity(arm, 50.0f);
    rf::JointDesc j;
    j.body = arm;
    j.connected = base;
    j.axis = c.axis;
    j.secondaryAxis = c.secondary;
    j.limits.linear = {rf::JointMotion::Locked, rf::JointMotion::Locked, rf::JointMotion::Locked};
    j.limits.angular = {rf::JointMotion::Limited, rf::JointMotion::Locked, rf::JointMotion::Locked};
    j.limits.lowAngularXLimit = -30;
    j.limits.highAngularXLimit = 30;
    w.createJoint(j);
    for (int i = 0; i < 50; ++i) {
      w.addTorque(arm, c.torque, ForceMode::Acceleration);
      w.step();
    }
    float angle = glm::degrees(glm::angle(w.bodyPose(arm).rotation));
    EXPECT_NEAR(angle, c.expected, 3.0f) << "axis " << c.axis.x << c.axis.y << c.axis.z;
  }
}

// ---- queries

TEST_F(World, OverlapSphereListsCollidersInCreationOrderEveryRun) {
  auto run = [](int junk) {
    PhysicsWorld w;
    // Junk created and destroyed first shifts the slots the real ones get.
    std::vector<ColliderId> tmp;
    for (int i = 0; i < junk; ++i) {
      ColliderDesc c;
      c.shape = ShapeDesc::sphere(0.1f);
      c.pose = at(vec3(100, 0, float(i)));
      tmp.push_back(w.createCollider(c));
    }
    for (int i = junk - 1; i >= 0; i -= 2) w.destroyCollider(tmp[size_t(i)]);
    const vec3 where[] = {vec3(2.5f, 0, 0), vec3(0, 0, 0),     vec3(-1.5f, 0.5f, 0),
                          vec3(0, 1, 1),    vec3(0, -2.0f, 0), vec3(9, 0, 0)};
    for (int i = 0; i < 6; ++i) {
      ColliderDesc c;
      c.shape = i % 2 ? ShapeDesc::box(vec3(0.4f)) : ShapeDesc::sphere(0.4f);
      c.pose = at(where[i]);
      c.user = uint64_t(10 + i);
      c.isTrigger = i == 3;
      if (i == 4) {  // a dynamic body's offset part
        BodyDesc d;
        d.pose = at(vec3(0, -1, 0));
        d.useGravity = false;
        c.body = w.createBody(d);
        c.pose = at(vec3(0, -1, 0));
      }
      w.createCollider(c);
    }
    std::vector<ColliderId> out;
    w.overlapSphere(vec3(0), 2.8f, out);
    std::vector<uint64_t> users;
    for (ColliderId c : out) users.push_back(w.colliderUser(c));
    w.setQueriesHitTriggers(false);
    w.overlapSphere(vec3(0), 2.8f, out);
    users.push_back(0);
    for (ColliderId c : out) users.push_back(w.colliderUser(c));
    return users;
  };
  std::vector<uint64_t> expected = {10, 11, 12, 13, 14, 0, 10, 11, 12, 14};
  EXPECT_EQ(run(0), expected);
  EXPECT_EQ(run(7), expected);
}

TEST_F(World, RayStopsAtTheFirstColliderAndSkipsIgnoreRaycast) {
  staticBox(vec3(2, 0, 0), vec3(0.5f), 1, false, rf::kIgnoreRaycastLayer);
  staticBox(vec3(4, 0, 0), vec3(0.5f), 2);
  staticBox(vec3(6, 0, 0), vec3(0.5f), 3);
  staticBox(vec3(1, 0, 0), vec3(0.2f), 4, true);  // a trigger in front
  rf::RayHit hit;

  ASSERT_TRUE(world.raycast(vec3(0), vec3(3, 0, 0), hit));
  EXPECT_EQ(hit.colliderUser, 4u) << "triggers are hit by default";
  world.setQueriesHitTriggers(false);
  ASSERT_TRUE(world.raycast(vec3(0), vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.colliderUser, 2u);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_FALSE(hit.body);

  ASSERT_TRUE(world.raycast(vec3(0), vec3(1, 0, 0), hit, 100.0f, rf::kAllLayers));
  EXPECT_EQ(hit.colliderUser, 1u) << "with every layer the first box counts";
  EXPECT_FALSE(world.raycast(vec3(0), vec3(1, 0, 0), hit, 3.0f)) << "max distance";
  EXPECT_TRUE(world.raycast(vec3(0), vec3(1, 0, 0), hit, 100.0f, rf::kDefaultRaycastLayers,
                            rf::QueryTriggers::Collide));
  EXPECT_EQ(hit.colliderUser, 4u);
  EXPECT_FALSE(world.raycast(vec3(0), vec3(0), hit)) << "a zero direction hits nothing";
}

TEST_F(World, QueriesSeeABodyMovedSinceTheLastStep) {
  BodyId b = body(vec3(0), ShapeDesc::sphere(0.5f), 1.0f, 1);
  world.step();
  world.teleportBody(b, at(vec3(10, 0, 0)));
  std::vector<ColliderId> out;
  EXPECT_EQ(world.overlapSphere(vec3(10, 0, 0), 0.1f, out), 1);
  rf::RayHit hit;
  EXPECT_TRUE(world.raycast(vec3(10, 5, 0), vec3(0, -1, 0), hit));
}

// ---- continuous collision

TEST_F(World, FastSmallBodiesDoNotTunnelThroughAThinWall) {
  struct Case {
    ShapeDesc shape;
    const char* what;
    bool withPart = false;  // a second, offset collider: the body is a compound
  } cases[] = {
      {ShapeDesc::sphere(0.1f), "sphere 0.1"},
      {ShapeDesc::sphere(0.25f), "sphere 0.25"},
      {ShapeDesc::capsule(0.1f, 0.6f, 0), "capsule 0.1"},
      {ShapeDesc::box(vec3(0.1f)), "box 0.1"},
      {ShapeDesc::capsule(0.1f, 0.5f, 0), "foot with a toe part", true},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    w.setGravity(vec3(0));
    ColliderDesc wall;
    wall.shape = ShapeDesc::box(vec3(0.1f, 5, 5));  // 0.2 thick
    wall.pose = at(vec3(5, 0, 0));
    wall.user = 9;
    w.createCollider(wall);
    BodyDesc d;
    BodyId b = w.createBody(d);
    ColliderDesc bc;
    bc.shape = c.shape;
    bc.body = b;
    bc.user = 1;
    w.createCollider(bc);
    if (c.withPart) {
      ColliderDesc toe;
      toe.shape = ShapeDesc::box(vec3(0.08f));
      toe.body = b;
      toe.pose = at(vec3(0.3f, -0.1f, 0));
      toe.user = 1;
      w.createCollider(toe);
    }
    w.setVelocity(b, vec3(200, 0, 0));
    Hits h;
    for (int i = 0; i < 20; ++i) {
      w.step();
      h = countContacts(w, 1, 9, h);
    }
    EXPECT_LT(w.bodyPose(b).position.x, 5.0f) << c.what;
    EXPECT_EQ(h.begin, c.withPart ? 2 : 1) << c.what << ": each part that strikes begins its own contact";
  }
}

// A limb flung at a wall stops on its face: end-first, side-on and tumbling, at the
// speed of a hazard push, against a wall as thick as the level walls.
TEST_F(World, FastLimbsStopOnTheWallFaceInsteadOfSinkingIn) {
  struct Case {
    const char* what;
    int axis;     // capsule direction
    float speed;  // toward the wall, units/s
    vec3 spin;
  } cases[] = {
      {"end-first", 0, 100, vec3(0)},
      {"side-on", 1, 100, vec3(0)},
      {"tumbling", 0, 60, vec3(0, 20, 0)},
      {"slow end-first", 0, 12, vec3(0)},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    w.setGravity(vec3(0));
    ColliderDesc wall;
    wall.shape = ShapeDesc::box(vec3(0.5f, 5, 5));  // face at x = 3
    wall.pose = at(vec3(3.5f, 0, 0));
    w.createCollider(wall);
    BodyDesc d;
    d.pose = at(vec3(0.5f, 0, 0));
    BodyId b = w.createBody(d);
    ColliderDesc bc;
    bc.shape = ShapeDesc::capsule(0.045f, 0.28f, c.axis);
    bc.body = b;
    w.createCollider(bc);
    w.setVelocity(b, vec3(c.speed, 0, 0));
    w.setAngularVelocity(b, c.spin);
    float deepest = 0;
    for (int i = 0; i < 30; ++i) {
      w.step();
      deepest = std::max(deepest, w.staticPenetration(b));
    }
    EXPECT_LT(deepest, 0.02f) << c.what;
    EXPECT_LT(w.bodyPose(b).position.x, 3.0f) << c.what;
  }
}

}  // namespace
