#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/anim_system.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/figure_look.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/muscle_relay.h"
#include "engine/puppet/pin_math.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_scale.h"
#include "engine/puppet/puppet_system.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace {

namespace hm = rf::humanoid;

// A standing figure on a wide floor.
struct PuppetTest : ::testing::Test {
  PuppetTest() {
    rf::registerPhysicsTypes();
    rf::registerAnimTypes();
    engine.system<rf::PhysicsSystem>();
    engine.system<rf::AnimSystem>();
    engine.system<rf::PuppetSystem>();
    auto* floor = rf::GameObject::create("floor");
    floor->setTag("ground");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<rf::BoxCollider>()->setSize({40, 1, 40});
    rf::HumanoidOptions o;
    o.name = "Dummy";
    figure = rf::buildHumanoid(o);
    puppet = figure.puppet;
  }
  void run(float seconds) { engine.runFrames(static_cast<int>(std::lround(seconds * 60))); }
  rf::Rigidbody* body(int i) const { return puppet->muscle(i).body.get(); }
  rf::Transform& target(int i) const { return puppet->muscle(i).target->transform(); }
  float offset(int i) const { return glm::distance(body(i)->position(), target(i).position()); }
  // Where the standing pose puts muscle i.
  rf::vec3 restPosition(int i) const {
    return figure.skeleton->transform().transformPoint(hm::bones()[size_t(i)].pivot);
  }
  float gap(int a, int b) const { return glm::distance(body(a)->position(), body(b)->position()); }
  static float restGap(int a, int b) {
    return glm::distance(hm::bones()[size_t(a)].pivot, hm::bones()[size_t(b)].pivot);
  }
  bool finite() const {
    for (int i = 0; i < puppet->muscleCount(); ++i) {
      rf::vec3 p = body(i)->position();
      if (!std::isfinite(p.x + p.y + p.z)) return false;
    }
    return true;
  }

  rf::Engine engine;
  rf::Humanoid figure;
  rf::Puppet* puppet = nullptr;
};

TEST_F(PuppetTest, MusclesFollowTheRigOrder) {
  const char* names[] = {"pelvis",     "thigh.l",   "calf.l", "foot.l",     "thigh.r",   "calf.r",
                         "foot.r",     "spine",     "chest",  "upperarm.l", "forearm.l", "hand.l",
                         "upperarm.r", "forearm.r", "hand.r", "head"};
  ASSERT_EQ(puppet->muscleCount(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(body(i)->gameObject()->name(), names[i]);
    EXPECT_EQ(puppet->muscle(i).target->name(), names[i]);
    EXPECT_EQ(puppet->muscle(i).parent, hm::bones()[size_t(i)].parent) << names[i];
    auto* relay = body(i)->gameObject()->getComponent<rf::MuscleRelay>();
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->index(), i);
    EXPECT_EQ(relay->getPuppet(), puppet);
  }
  // Masses fall away from the pelvis, within 1:10, none below the hand's 0.7 kg times
  // the figure's mass scale; the arm's mass sits by the shoulder.
  float lo = 1e9f, hi = 0;
  for (int i = 0; i < 16; ++i) lo = std::min(lo, body(i)->mass()), hi = std::max(hi, body(i)->mass());
  EXPECT_GE(lo, 0.7f * rf::kFigureMassScale - 1e-6f);
  EXPECT_LE(hi / lo, 10.0f);
  EXPECT_GT(body(hm::Pelvis)->mass(), body(hm::ThighL)->mass());
  EXPECT_GT(body(hm::ThighL)->mass(), body(hm::CalfL)->mass());
  EXPECT_GT(body(hm::UpperArmL)->mass(), body(hm::ForeArmL)->mass());
  EXPECT_GT(body(hm::ForeArmL)->mass(), body(hm::HandL)->mass());
  // Feet collide through a child without a body.
  auto* last = rf::GameObject::find("Dummy/Puppet/pelvis/thigh.l/calf.l/foot.l/foot.l.last");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->getComponent<rf::Rigidbody>(), nullptr);
  EXPECT_EQ(last->getComponent<rf::BoxCollider>()->attachedRigidbody(), body(hm::FootL));
  EXPECT_EQ(last->tag(), "ragdoll");
}

TEST_F(PuppetTest, FullPinWeightHoldsTheStandingPose) {
  figure.animator->play("standing");
  puppet->mappingWeight = 0;  // targets stay the animated pose
  run(10);
  ASSERT_TRUE(finite());
  EXPECT_LT(offset(hm::Pelvis), 0.1f);
  for (int i = 0; i < puppet->muscleCount(); ++i) EXPECT_LT(offset(i), 0.1f) << hm::bones()[size_t(i)].name;
  EXPECT_NEAR(target(hm::Pelvis).position().y, 1.0f, 1e-4) << "the animation is untouched by mapping 0";
}

TEST_F(PuppetTest, EveryPoseIsReachableWithinTheJointLimits) {
  // A pose outside the limits would leave muscles straining away from their targets.
  puppet->mappingWeight = 0;
  struct Row {
    const char *trigger, *state;
  };
  const Row rows[] = {
      {"sit", "sitting"}, {"idle", "idle"}, {"hang", "hanging"}, {"ride", "riding"}, {"stand", "standing"}};
  for (const Row& r : rows) {
    figure.animator->setTrigger(r.trigger);
    run(2);
    ASSERT_TRUE(finite());
    ASSERT_EQ(figure.animator->currentStateName(), r.state);
    for (int i = 0; i < puppet->muscleCount(); ++i) {
      EXPECT_LT(offset(i), 0.05f) << r.state << " " << hm::bones()[size_t(i)].name;
      EXPECT_LT(rf::math::angle(body(i)->rotation(), target(i).rotation()), 5)
          << r.state << " " << hm::bones()[size_t(i)].name;
    }
  }
}

TEST_F(PuppetTest, AFigureStartsInItsFirstAnimatedPoseNotPulledIntoIt) {
  // Arms up, far from the standing build pose: drawn so on the first frame, and the
  // bodies are there from the first step on (not swung up over frames).
  figure.animator->play("hanging");
  engine.frame();
  EXPECT_GT(target(hm::HandL).position().y, restPosition(hm::HandL).y + 0.3f) << "drawn hanging at once";
  run(0.05f);
  for (int i = 0; i < puppet->muscleCount(); ++i)
    EXPECT_LT(offset(i), 0.05f) << hm::bones()[size_t(i)].name;
  EXPECT_LT(glm::length(body(hm::HandL)->velocity()), 1.5f) << "placed, not flung up";
}

// Turn of muscle i relative to its parent body about its rig joint axis, in degrees.
float PuppetTestBend(const rf::Puppet& p, int i) {
  const rf::quat rel =
      glm::inverse(p.muscle(p.muscle(i).parent).body->rotation()) * p.muscle(i).body->rotation();
  return glm::dot(rf::rotationBetween(rf::quat(1, 0, 0, 0), rel), hm::bones()[size_t(i)].joint.axis) *
         rf::kRad2Deg;
}

TEST_F(PuppetTest, KneesAndElbowsBendOnlyOneWay) {
  // Targets bent past a joint's stop: the joint holds at the stop.
  figure.animator->setEnabled(false);
  puppet->mappingWeight = 0;
  puppet->fixTargetTransforms = false;
  struct Row {
    int muscle;
    float degrees;  // asked, about the rig's joint axis
    float lo, hi;   // reached (never past the stop at -5)
  };
  const Row rows[] = {{hm::CalfL, 60, 55, 65},
                      {hm::CalfL, -60, -8, 90},
                      {hm::ForeArmR, 90, 85, 95},
                      {hm::ForeArmR, -60, -8, 90}};
  for (const Row& r : rows) {
    for (int i = 0; i < puppet->muscleCount(); ++i) target(i).setLocalRotation(rf::quat(1, 0, 0, 0));
    target(r.muscle).setLocalRotation(
        rf::math::angleAxis(r.degrees, hm::bones()[size_t(r.muscle)].joint.axis));
    run(1);
    const float bend = PuppetTestBend(*puppet, r.muscle);
    EXPECT_GE(bend, r.lo) << hm::bones()[size_t(r.muscle)].name << " asked " << r.degrees;
    EXPECT_LE(bend, r.hi) << hm::bones()[size_t(r.muscle)].name << " asked " << r.degrees;
  }
}

TEST_F(PuppetTest, WeakPinLetsTheFigureCollapse) {
  figure.animator->play("standing");
  puppet->pinWeight = 0.01f;
  run(3);
  ASSERT_TRUE(finite());
  EXPECT_LT(body(hm::Pelvis)->position().y, 0.4f);
  EXPECT_LT(body(hm::Head)->position().y, 0.6f);
}

// Steadied (a finger holds the figure still), every connected limb slows by holdDrag
// per second, except for its fall; once no limb is faster than calmSpeed, by calmDrag
// and the calm brake, which stops it. A severed limb and a figure not steadied keep
// their speed. The settling is the figure's own: no outside push is counted.
TEST_F(PuppetTest, ASteadiedFigureSlowsByItsHoldDragButFallsFreely) {
  figure.animator->play("standing");
  run(0.5f);
  puppet->pinWeight = 0;  // no pinning: only the drag acts on the limbs
  puppet->disconnectMuscleRecursive(hm::HandR, rf::DisconnectMode::Sever);
  // Next to no gravity, but a direction for "down".
  rf::PhysicsSystem::get().world().setGravity(rf::vec3(0, -1e-4f, 0));
  auto push = [&](rf::vec3 v) {
    for (int i = 0; i < puppet->muscleCount(); ++i) body(i)->setVelocity(v);
    run(1.0f / 60);  // the set velocities reach the simulation
  };
  push(rf::vec3(0, 2, 0));
  run(0.3f);  // lifted off the floor, with room to fall
  EXPECT_NEAR(body(hm::Pelvis)->velocity().y, 2.0f, 0.05f) << "not steadied";

  puppet->steadied = true;
  struct Case {
    rf::vec3 velocity;
    float drag;  // per second; 0: left alone
    const char* what;
  } cases[] = {
      {{0, -2, 0}, 0, "falling"},
      {{0, 0, 2}, puppet->holdDrag, "sideways"},
      {{0, 2, 0}, puppet->holdDrag, "up"},
      {{0, 0, 0.4f}, 1 / 0.02f, "calm"},  // 0.4 units/s braked away within a step
  };
  for (const Case& c : cases) {
    push(c.velocity);
    const rf::vec3 start = body(hm::Pelvis)->velocity();
    const double t1 = engine.time().fixedTime;
    run(0.1f);
    const float n = float((engine.time().fixedTime - t1) / 0.02);
    const float share = std::pow(std::max(0.0f, 1 - c.drag * 0.02f), n);
    EXPECT_NEAR(glm::length(body(hm::Pelvis)->velocity()), glm::length(start) * share, 0.05f) << c.what;
    EXPECT_NEAR(glm::length(body(hm::HandL)->velocity()), glm::length(start) * share, 0.05f) << c.what;
    EXPECT_NEAR(glm::length(body(hm::HandR)->velocity()), glm::length(c.velocity), 0.05f) << c.what << ": severed";
  }
  for (int i = 0; i < puppet->muscleCount(); ++i) EXPECT_EQ(body(i)->pushedSpeed(), 0.0f) << i;
}

TEST_F(PuppetTest, MappingWeightBlendsAnimatedAndPhysicalPose) {
  figure.animator->play("standing");
  puppet->pinWeight = 0.01f;
  puppet->mappingWeight = 0;
  run(1.5f);
  // Fallen bodies, animated targets where the animation put them on the skeleton (which
  // has gone to where the body lies).
  EXPECT_GT(offset(hm::Head), 0.5f);
  const rf::vec3 head = figure.skeleton->transform().inverseTransformPoint(target(hm::Head).position());
  EXPECT_NEAR(head.y, hm::bones()[hm::Head].pivot.y, 0.05f);

  // The physical pose as it is drawn: between the last two physics steps.
  puppet->mappingWeight = 1;
  engine.frame();
  for (int i = 0; i < puppet->muscleCount(); ++i) {
    rf::Pose drawn = body(i)->renderPose();
    EXPECT_LT(glm::distance(target(i).position(), drawn.position), 1e-4) << hm::bones()[size_t(i)].name;
    EXPECT_LT(rf::math::angle(target(i).rotation(), drawn.rotation), 0.05f);
  }
  puppet->mappingWeight = 0.5f;
  engine.frame();  // targets come back to the animation first, then go half way
  rf::vec3 animated = figure.skeleton->transform().transformPoint(hm::bones()[hm::Pelvis].pivot);
  rf::vec3 half = (animated + body(hm::Pelvis)->renderPose().position) * 0.5f;
  EXPECT_LT(glm::distance(target(hm::Pelvis).position(), half), 0.01f);
}

TEST_F(PuppetTest, SeverDetachesTheArmAsOnePiece) {
  figure.animator->play("standing");
  puppet->mappingWeight = 0;
  run(0.5f);
  puppet->disconnectMuscleRecursive(hm::UpperArmL, rf::DisconnectMode::Sever);
  for (int i : {hm::UpperArmL, hm::ForeArmL, hm::HandL}) EXPECT_FALSE(puppet->isConnected(i));
  EXPECT_TRUE(puppet->isConnected(hm::Chest));
  EXPECT_TRUE(puppet->isConnected(hm::UpperArmR));
  EXPECT_FALSE(puppet->muscle(hm::UpperArmL).joint->enabled());
  EXPECT_TRUE(puppet->muscle(hm::ForeArmL).joint->enabled());
  run(2);
  ASSERT_TRUE(finite());
  EXPECT_GT(glm::distance(body(hm::UpperArmL)->position(), restPosition(hm::UpperArmL)), 0.5f)
      << "the arm fell off";
  EXPECT_LT(offset(hm::HandL), 1e-4f) << "a loose piece is drawn where it is";
  EXPECT_LT(body(hm::HandL)->position().y, 0.3f);
  EXPECT_NEAR(gap(hm::UpperArmL, hm::ForeArmL), restGap(hm::UpperArmL, hm::ForeArmL), 0.03f)
      << "still one piece";
  EXPECT_NEAR(gap(hm::ForeArmL, hm::HandL), restGap(hm::ForeArmL, hm::HandL), 0.03f);
  for (int i = 0; i < puppet->muscleCount(); ++i)
    if (puppet->isConnected(i)) EXPECT_LT(offset(i), 0.1f) << hm::bones()[size_t(i)].name << " stays pinned";
}

TEST_F(PuppetTest, ExplodeAlsoSeparatesTheJointsInsideThePiece) {
  figure.animator->play("standing");
  puppet->mappingWeight = 0;
  run(0.5f);
  puppet->disconnectMuscleRecursive(hm::UpperArmL, rf::DisconnectMode::Explode);
  for (int i : {hm::UpperArmL, hm::ForeArmL, hm::HandL}) EXPECT_FALSE(puppet->muscle(i).joint->enabled());
  EXPECT_TRUE(puppet->muscle(hm::UpperArmR).joint->enabled());
  // Knock the pieces apart: without joints nothing holds them together.
  body(hm::ForeArmL)->addForce({0, 0, 3}, rf::ForceMode::VelocityChange);
  body(hm::HandL)->addForce({0, 0, -3}, rf::ForceMode::VelocityChange);
  run(1.5f);
  ASSERT_TRUE(finite());
  EXPECT_GT(gap(hm::UpperArmL, hm::ForeArmL), restGap(hm::UpperArmL, hm::ForeArmL) + 0.1f);
  EXPECT_GT(gap(hm::ForeArmL, hm::HandL), restGap(hm::ForeArmL, hm::HandL) + 0.1f);
  EXPECT_LT(offset(hm::Head), 0.1f);
}

TEST_F(PuppetTest, DeactivateSwitchesThePieceOff) {
  run(0.2f);
  puppet->disconnectMuscleRecursive(hm::Head, rf::DisconnectMode::Sever, true);
  EXPECT_FALSE(body(hm::Head)->gameObject()->activeSelf());
  EXPECT_FALSE(puppet->muscle(hm::Head).target->activeSelf());
  puppet->disconnectMuscleRecursive(99);  // logged, nothing happens
  run(1);
  EXPECT_LT(offset(hm::Chest), 0.1f);
}

TEST_F(PuppetTest, MasterScaleTwoDoublesTheFigureAndItKeepsStanding) {
  figure.animator->play("standing");
  run(0.5f);
  auto* scale = figure.root->getComponent<rf::PuppetScale>();
  scale->masterScale = 2;
  run(3);
  ASSERT_TRUE(finite());
  EXPECT_EQ(scale->appliedScale(), 2);
  const float top = body(hm::Head)->position().y + 2 * 0.24f;  // the head's sphere top
  EXPECT_NEAR(top, 2 * hm::kHeight, 0.1f);
  EXPECT_NEAR(body(hm::Pelvis)->position().y, 2.0f, 0.1f);
  for (int i = 0; i < puppet->muscleCount(); ++i) EXPECT_LT(offset(i), 0.15f) << hm::bones()[size_t(i)].name;
  EXPECT_NEAR(gap(hm::Chest, hm::Head), 2 * restGap(hm::Chest, hm::Head), 0.03f) << "joint anchors scaled";
  const float pelvisMass = hm::bones()[hm::Pelvis].mass * rf::kFigureMassScale;
  EXPECT_NEAR(body(hm::Pelvis)->mass(), 8 * pelvisMass, 1e-3);
  auto* thigh = body(hm::ThighL)->gameObject()->getComponent<rf::CapsuleCollider>();
  EXPECT_NEAR(thigh->bounds().size().y, 2 * 0.44f, 0.02f);

  scale->masterScale = 1;
  run(3);
  EXPECT_NEAR(body(hm::Pelvis)->position().y, 1.0f, 0.1f);
  EXPECT_NEAR(body(hm::Pelvis)->mass(), pelvisMass, 1e-3);
}

TEST_F(PuppetTest, ScalingAFallenFigureKeepsItsJoints) {
  puppet->pinWeight = 0.01f;
  run(2);  // in a heap on the floor
  figure.root->getComponent<rf::PuppetScale>()->masterScale = 1.5f;
  run(1.5f);
  ASSERT_TRUE(finite());
  for (int i = 1; i < puppet->muscleCount(); ++i) {
    const int p = puppet->muscle(i).parent;
    EXPECT_NEAR(gap(i, p), 1.5f * restGap(i, p), 0.05f) << hm::bones()[size_t(i)].name;
    EXPECT_GT(body(i)->position().y, 0) << hm::bones()[size_t(i)].name << " stays above the floor";
  }
}

TEST_F(PuppetTest, BrokenFigureTurnsGrey) {
  auto* look = figure.root->getComponent<rf::FigureLook>();
  auto renderers = figure.root->getComponentsInChildren<rf::MeshRenderer>();
  ASSERT_FALSE(renderers.empty());
  look->setBroken();
  for (rf::MeshRenderer* r : renderers) {
    const rf::Material* m = r->sharedMaterial();
    ASSERT_TRUE(m);
    EXPECT_NE(m->name.find(".broken"), std::string::npos) << m->name;
    EXPECT_NEAR(m->color.x, m->color.y, 0.02f) << "grey: " << m->name;
  }
}

TEST(PinMathTest, WeightFormulaAndOneStepCorrection) {
  struct Row {
    float pin, pow, strength, d2, falloff, expected;
  };
  const Row rows[] = {
      {1, 4, 1, 0, 5, 1},         {0.55f, 4, 1, 0, 5, 0.0915f}, {0.55f, 8, 1, 0, 5, 0.00837f},
      {0.01f, 4, 1, 0, 5, 1e-8f}, {1, 4, 0.5f, 0, 5, 0.5f},     {1, 4, 1, 1, 5, 1 / 6.0f},
      {2, 4, 1, 0, 0, 1},         {-1, 4, 1, 0, 5, 0},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(rf::pinWeightFactor(r.pin, r.pow, r.strength, r.d2, r.falloff), r.expected, 1e-4)
        << r.pin << " ^ " << r.pow;

  // Weight 1: the corrected velocities reach the target pose in exactly one step.
  const float dt = 0.02f;
  rf::vec3 x(1, 2, 3), v(4, -1, 0), xt(1.1f, 2, 2.9f), w(0, 3, 0);
  rf::quat q = rf::math::euler(10, 20, 30), qt = rf::math::euler(15, 10, 30);
  rf::PinCorrection c = rf::pinCorrection(x, v, q, w, xt, qt, 1, dt);
  EXPECT_LT(glm::distance(x + (v + c.linear) * dt, xt), 1e-5f);
  rf::vec3 omega = w + c.angular;
  float angle = glm::length(omega) * dt;
  rf::quat step = angle > 0 ? glm::angleAxis(angle, omega / glm::length(omega)) : rf::quat(1, 0, 0, 0);
  EXPECT_LT(rf::math::angle(step * q, qt), 0.01f);
}

}  // namespace
