// The IK goal behaviours and the aim controller.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "ragdoll/custom_ik_controller.h"
#include "ragdoll/ik_goals.h"

namespace {

using rf::GameObject;
using rf::IKGoal;
using rf::vec3;

struct IkTest : ::testing::Test {
  rf::Engine engine;
  IkTest() { rf::registerEngineTypes(); }
  GameObject* node(const char* name, vec3 at) {
    GameObject* g = GameObject::create(name);
    g->transform().setPosition(at);
    return g;
  }
  // Adds up the position and rotation weights of every goal. A goal at full weight gives 2, so
  // both hands give 4, and hands and feet together give 8.
  static float weights(const rf::Animator& a) {
    float w = 0;
    for (int g = 0; g < rf::kIKGoalCount; ++g)
      w += a.getIKPositionWeight(IKGoal(g)) + a.getIKRotationWeight(IKGoal(g));
    return w;
  }
};

// Calls onAnimatorIK directly, without a frame, so the weights come from these two behaviours
// alone.
TEST_F(IkTest, GoalsAreSetOnlyWhileIkIsOn) {
  GameObject* fig = node("Figure", vec3(0));
  auto* anim = fig->addComponent<rf::Animator>();
  auto* hands = fig->addComponent<IKScript>();
  auto* all = fig->addComponent<IKScript1>();
  GameObject* bar = node("Bar", vec3(1, 2, 3));
  bar->transform().setEulerAngles(vec3(0, 90, 0));
  hands->animator = all->animator = anim;
  // In IKScript these two fields place the hands: the checks below read the bar's position and
  // rotation from LeftHand and RightHand.
  hands->Lfoot = hands->RFoot = bar;
  all->Lfoot = all->RFoot = all->leftPoint = all->rightPoint = bar;
  hands->onAnimatorIK(0);
  all->onAnimatorIK(0);
  EXPECT_EQ(weights(*anim), 0.0f) << "ikActive off: the animation as it is";

  hands->ikActive = true;
  hands->onAnimatorIK(0);
  EXPECT_EQ(weights(*anim), 4.0f);  // two hands, position and rotation
  EXPECT_EQ(anim->getIKPosition(IKGoal::LeftHand), vec3(1, 2, 3));
  EXPECT_NEAR(rf::math::angle(anim->getIKRotation(IKGoal::RightHand), bar->transform().rotation()), 0.0f, 1e-3f);
  all->ikActive = true;
  all->onAnimatorIK(0);
  // The sum is 8 and not 12 because weights are set, not added: the hands were already at full
  // weight from the other behaviour.
  EXPECT_EQ(weights(*anim), 8.0f);
  EXPECT_EQ(anim->getIKPosition(IKGoal::RightFoot), vec3(1, 2, 3));
}

// A prefab's root can carry the goals for a figure nested in it: once started, a goal
// behaviour on another object takes part in its animator's IK pass.
TEST_F(IkTest, GoalsOnAnotherObjectJoinTheAnimatorsPass) {
  GameObject* fig = node("Figure", vec3(0));
  auto* anim = fig->addComponent<rf::Animator>();
  GameObject* rig = node("Bars", vec3(0));
  auto* hands = rig->addComponent<IKScript>();
  hands->animator = anim;
  hands->Lfoot = hands->RFoot = node("Bar", vec3(0, 2, 0));
  hands->ikActive = true;
  // The behaviour joins the animator's pass when it starts, so a frame has to run before advance.
  // No one calls onAnimatorIK by hand here.
  engine.frame();
  anim->advance(0.02f);
  EXPECT_EQ(weights(*anim), 4.0f);
  EXPECT_EQ(anim->getIKPosition(IKGoal::RightHand), vec3(0, 2, 0));
  // destroy takes effect with the next frame. The weights must then fall back to 0 instead of
  // keeping the 4 of the last pass.
  rf::destroy(rig);
  engine.frame();
  anim->advance(0.02f);
  EXPECT_EQ(weights(*anim), 0.0f) << "a destroyed listener is skipped";
}

// Seating the rider happens in the frame update and the hand goals in the IK call, so the first
// works while no animator is set.
TEST_F(IkTest, TheBikeKeepsItsRiderSeatedWithOrWithoutAnAnimator) {
  GameObject* bike = node("Bike", vec3(2, 1, 0));
  GameObject* rider = node("Rider", vec3(0));
  GameObject* grip = node("Grip", vec3(2.5f, 1.5f, 0));
  auto* ik = node("Seat", vec3(0))->addComponent<RagdollBikeIK>();
  ik->bike = bike;
  ik->ragdoll = rider;
  ik->leftHandIKTarget = grip;
  // One frame is enough to bring the rider from the origin to the bike.
  engine.frame();
  EXPECT_EQ(rider->transform().position(), vec3(2, 1, 0));
  EXPECT_FALSE(ik->ragdollAnimator);
  ik->onAnimatorIK(0);  // no animator: nothing to set, nothing breaks
  bike->transform().setPosition(vec3(4, 1, 0));
  bike->transform().setEulerAngles(vec3(0, 30, 0));
  engine.frame();
  EXPECT_EQ(rider->transform().position(), vec3(4, 1, 0));
  EXPECT_NEAR(rf::math::angle(rider->transform().rotation(), bike->transform().rotation()), 0.0f, 1e-3f);

  // The animator is added after the start and assigned by hand, which shows that the field is read
  // at each IK call.
  auto* anim = rider->addComponent<rf::Animator>();
  ik->ragdollAnimator = anim;
  ik->onAnimatorIK(0);
  EXPECT_EQ(anim->getIKPosition(IKGoal::LeftHand), vec3(2.5f, 1.5f, 0));
  EXPECT_EQ(anim->getIKPositionWeight(IKGoal::LeftHand), 1.0f);
  EXPECT_EQ(anim->getIKPositionWeight(IKGoal::RightFoot), 0.0f);  // no target given
}

// Goes through three cases: a hint on the line to the target, a hint beside it, and no hint. The
// handle's position must stay at the origin in each.
TEST_F(IkTest, TheAimControllerTurnsTheHandleButNeverMovesIt) {
  GameObject* handle = node("Handle", vec3(0));
  GameObject* goal = node("Target", vec3(0, 0, 5));
  // Hint to target is (0, 0, 7) and handle to target is (0, 0, 5). The angle between them is 0, so
  // the handle must not turn.
  GameObject* hint = node("Hint", vec3(0, 0, -2));  // on the handle-target line
  auto* aim = node("Aim", vec3(0))->addComponent<CustomIKController>();
  engine.frame();
  aim->update();  // no target, no handle: nothing
  aim->target = goal;
  aim->ikHandle = handle;
  aim->hintTransform = hint;
  const rf::quat before = handle->transform().rotation();
  engine.frame();
  EXPECT_NEAR(rf::math::angle(handle->transform().rotation(), before), 0.0f, 1e-3f);

  hint->transform().setPosition(vec3(3, 0, 1));  // off the line: ten turns of the same angle
  // The second vector is (-3, 0, 4), of length 5, so the cosine is 4/5 and theta about 36.87
  // degrees. Ten turns make 368.7, which leaves 8.7 after a full circle.
  const float theta = rf::math::angle(vec3(0, 0, 5), vec3(0, 0, 5) - vec3(3, 0, 1));
  engine.frame();
  // The angle between two rotations lies between 0 and 180, so a remainder above 180 is folded
  // back to 360 minus itself. The wider tolerance leaves room for rounding over ten turns.
  EXPECT_NEAR(rf::math::angle(handle->transform().rotation(), before), std::fmod(10 * theta, 360.0f) > 180
                                                                            ? 360 - std::fmod(10 * theta, 360.0f)
                                                                            : std::fmod(10 * theta, 360.0f),
              0.05f);
  EXPECT_EQ(handle->transform().position(), vec3(0));

  aim->hintTransform = nullptr;  // no hint: looks at the target
  goal->transform().setPosition(vec3(5, 0, 0));
  engine.frame();
  // Both vectors have length 1, so a dot product of 1 means that the handle faces the target
  // exactly.
  EXPECT_NEAR(glm::dot(handle->transform().forward(), vec3(1, 0, 0)), 1.0f, 1e-4f);
  EXPECT_EQ(handle->transform().position(), vec3(0));
}

}  // namespace
