/*
 * Checks that a hand reaches its goal in three ways: by calling the two-bone solver directly,
 * through goals set in the animator's IK hook, and through a limb placement component on a
 * separate grip object. All three use the same small arm, whose bones add up to a reach of 0.55.
 * The last two need engine frames to take effect, and their tests also check that the arm goes
 * back to its unsolved pose once the goal is withdrawn.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/anim/anim_assets.h"
#include "engine/anim/animator.h"
#include "engine/anim/limb_placement.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/io/file_error.h"

namespace {

// A left arm: shoulder at the origin, upper arm 0.3 along -x, forearm 0.25, slightly bent.
struct Arm {
  rf::GameObject *root, *upper, *mid, *end;
  Arm() {
    root = rf::GameObject::create("figure");
    upper = rf::GameObject::create("upperarm.l", &root->transform());
    mid = rf::GameObject::create("forearm.l", &upper->transform());
    end = rf::GameObject::create("hand.l", &mid->transform());
    upper->transform().setLocalPosition({0, 1.4f, 0});
    mid->transform().setLocalPosition({-0.3f, 0, 0});
    // Without this bend the three joints would lie on one line, which defines no plane for the
    // elbow to bend in.
    mid->transform().setLocalEulerAngles({0, 10, 0});
    end->transform().setLocalPosition({-0.25f, 0, 0});
  }
  float reachError(const rf::vec3& goal) const { return glm::distance(end->transform().position(), goal); }
};

// Sets the left-hand goal from the IK hook, as game behaviours do.
struct HandGoal : rf::Behaviour {
  rf::vec3 goal{0};
  rf::quat rotation{1, 0, 0, 0};
  bool active = true;
  void onAnimatorIK(int) override {
    // Sets nothing at all when inactive, not even a zero weight, so the test can see whether old
    // weights survive the frame.
    if (!active) return;
    auto* a = gameObject()->getComponent<rf::Animator>();
    a->setIKPositionWeight(rf::IKGoal::LeftHand, 1);
    a->setIKRotationWeight(rf::IKGoal::LeftHand, 1);
    a->setIKPosition(rf::IKGoal::LeftHand, goal);
    a->setIKRotation(rf::IKGoal::LeftHand, rotation);
  }
};

TEST(TwoBoneIKTest, ReachesReachableGoalsAndStretchesTowardOthers) {
  rf::Engine engine;
  Arm arm;
  const rf::vec3 shoulder = arm.upper->transform().position();
  // Distances from the shoulder run from 0.2 to about 0.41, inside the range the bones allow: 0.3
  // - 0.25 = 0.05 up to 0.3 + 0.25 = 0.55.
  const rf::vec3 goals[] = {
      {-0.3f, 1.2f, 0.2f}, {-0.1f, 1.6f, -0.3f}, {0.2f, 1.3f, 0.1f}, {-0.2f, 1.4f, 0.0f}};
  for (const rf::vec3& g : goals) {
    // The pose is not reset between goals, so each solve starts from the previous result and must
    // not depend on the rest pose.
    rf::solveTwoBoneIK(arm.upper->transform(), arm.mid->transform(), arm.end->transform(), g);
    EXPECT_LT(arm.reachError(g), 0.01f) << g.x << "," << g.y << "," << g.z;
    EXPECT_NEAR(glm::distance(arm.mid->transform().position(), shoulder), 0.3f, 1e-4)
        << "bones keep their length";
  }
  // Out of reach: the chain points straight at the goal.
  const rf::vec3 far{-2, 1.4f, 1};
  rf::solveTwoBoneIK(arm.upper->transform(), arm.mid->transform(), arm.end->transform(), far);
  rf::vec3 dir = glm::normalize(far - shoulder);
  // The goal lies about 2.24 away, so the straight arm ends 0.55 along the line towards it.
  EXPECT_LT(glm::distance(arm.end->transform().position(), shoulder + dir * 0.55f), 1e-3);
}

TEST(TwoBoneIKTest, HookGoalsMoveTheHandEachFrameAndLetGoWhenUnset) {
  rf::Engine engine;
  rf::registerAnimTypes();
  Arm arm;
  auto* animator = arm.root->addComponent<rf::Animator>();
  auto* hook = arm.root->addComponent<HandGoal>();
  hook->goal = {-0.35f, 1.15f, 0.15f};
  hook->rotation = rf::math::euler(0, 45, 0);
  // Taken before the first frame, while no goal has moved the arm yet.
  const rf::vec3 rest = arm.end->transform().position();
  engine.runFrames(3);
  EXPECT_LT(arm.reachError(hook->goal), 0.01f);
  EXPECT_LT(rf::math::angle(arm.end->transform().rotation(), hook->rotation), 0.1f);
  EXPECT_EQ(animator->getIKPositionWeight(rf::IKGoal::LeftHand), 1);

  hook->active = false;
  engine.frame();
  // The animator has no controller and so no clip to pose the arm. Being back at rest means the
  // solved rotations were undone, not just that solving stopped.
  EXPECT_LT(glm::distance(arm.end->transform().position(), rest), 1e-4) << "goal weights reset every frame";
}

// A rig's grip holding the arm's hand; the arm's own clip bends the elbow.
struct LimbPlacementTest : ::testing::Test {
  // Member order matters: the engine is constructed before the arm creates its objects.
  rf::Engine engine;
  Arm arm;
  rf::Animator* animator;
  rf::GameObject* grip;
  rf::LimbPlacement* limb;
  const rf::vec3 elbow{0, 40, 0};  // the clip's pose of the forearm

  LimbPlacementTest() {
    rf::registerAnimTypes();
    std::vector<rf::FileError> errors;
    // Both keys hold the same 40 degrees, so the elbow's sampled pose is the same at every time
    // and can be compared with a constant. The upper arm has no track, which the test of the
    // disabled component relies on.
    auto clip = rf::parseAnimationClip(R"(
clip: bend
tracks:
  - path: upperarm.l/forearm.l
    rotation: [[0, 0, 40, 0], [1, 0, 40, 0]]
)",
                                       "bend.yaml", errors);
    EXPECT_TRUE(clip) << rf::formatErrors(errors);
    auto c = std::make_shared<rf::AnimatorController>("bend");
    c->addState("bend", clip);
    EXPECT_TRUE(c->finish());
    animator = arm.root->addComponent<rf::Animator>();
    animator->setController(c);
    grip = rf::GameObject::create("Grip");
    grip->transform().setPosition({-0.35f, 1.15f, 0.15f});
    grip->transform().setRotation(rf::math::euler(0, 45, 0));
    limb = grip->addComponent<rf::LimbPlacement>();
    // The grip is not part of the figure's hierarchy; this reference is what ties it to the arm.
    limb->animator = animator;
    limb->goal = rf::IKGoal::LeftHand;
  }
  // How far the forearm has turned from the clip's pose: near 0 when the animation alone drives
  // it, larger once the solver bends the elbow.
  float elbowOffClip() const { return rf::math::angle(arm.mid->transform().localRotation(), rf::math::euler(elbow)); }
};

TEST_F(LimbPlacementTest, EnabledItPutsTheLimbOnItsTargetAndFollowsIt) {
  engine.runFrames(3);
  EXPECT_LT(arm.reachError(grip->transform().position()), 0.01f);
  EXPECT_LT(rf::math::angle(arm.end->transform().rotation(), grip->transform().rotation()), 0.1f);
  grip->transform().setPosition({-0.2f, 1.5f, -0.25f});  // the bar turns
  // One frame is enough after the move, so the target's place is read anew and not kept from the
  // first frame.
  engine.frame();
  EXPECT_LT(arm.reachError(grip->transform().position()), 0.01f);

  // Half the weight: the hand stops short of the grip.
  limb->weight = 0.5f;
  engine.frame();
  EXPECT_GT(arm.reachError(grip->transform().position()), 0.02f);
  EXPECT_EQ(animator->getIKPositionWeight(rf::IKGoal::LeftHand), 0.5f);
}

TEST_F(LimbPlacementTest, DisabledItLeavesTheAnimationAsSampled) {
  engine.runFrames(2);
  EXPECT_GT(elbowOffClip(), 1) << "placed, the elbow bends away from the clip";
  // Kept from the placed pose, to show further down that the shoulder really moves back.
  const rf::quat shoulder = arm.upper->transform().localRotation();
  limb->setEnabled(false);
  engine.runFrames(2);
  EXPECT_EQ(animator->getIKPositionWeight(rf::IKGoal::LeftHand), 0);
  EXPECT_EQ(animator->getIKRotationWeight(rf::IKGoal::LeftHand), 0);
  EXPECT_LT(elbowOffClip(), 1e-3) << "the clip's elbow";
  EXPECT_GT(rf::math::angle(shoulder, arm.upper->transform().localRotation()), 1) << "the shoulder back at rest";
  // No track writes the upper arm, so its return to the identity rotation shows the solver's
  // change being undone; the elbow alone would not prove that, as the clip overwrites it anyway.
  EXPECT_LT(rf::math::angle(arm.upper->transform().localRotation(), rf::quat(1, 0, 0, 0)), 1e-3);
}

}  // namespace
