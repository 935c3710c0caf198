// The jelly behaviours: the bouncy jelly's push and rest, the start-of-level wobble, and
// the one-at-a-time side hits.
#include <gtest/gtest.h>

#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/physics/colliders.h"
#include "hazard_fixture.h"
#include "hazards/force_jelly_zo.h"
#include "hazards/jelly_hits.h"
#include "hazards/wobble_jelly_zo.h"

namespace {

using hazard_test::HazardTest;
using rf::vec3;

using JellyTest = HazardTest;

// Places one limb for each case around a jelly at the origin: one in reach, one at the very
// centre, which has no outward direction and so gets no push, and one out of reach. The striker is
// untagged, as it only has to have a body.
TEST_F(JellyTest, ABounceThrowsNearLimbsOutwardOnceWithinTheRest) {
  rf::GameObject* j = rf::GameObject::create("Jelly");
  auto* jelly = j->addComponent<ForceJellyZo>();
  hazard_test::Limb near = makeLimb(vec3(0.5f, 0, 0));
  hazard_test::Limb centre = makeLimb(vec3(0, 0, 0));
  hazard_test::Limb far = makeLimb(vec3(3, 0, 0));
  hazard_test::Limb striker = makeLimb(vec3(0, 3, 0), "Untagged", false);
  engine.frame();
  // Both strikes land before a physics step has run, so their forces would add up: a second push
  // would show as 0.4 on the near limb instead of 0.2.
  jelly->onCollisionEnter(touchBy(striker));
  jelly->onCollisionEnter(touchBy(striker));  // a second strike in the same rest
  stepOnce();
  // 10 x 2 kg for one 0.02 s step on 2 kg: 0.2 units/s, once.
  EXPECT_NEAR(near.velocity().x, 0.2f, 0.01f);
  EXPECT_EQ(centre.velocity(), vec3(0.0f));
  EXPECT_EQ(far.velocity(), vec3(0.0f));
  EXPECT_FALSE(jelly->canApplyForce);
  // 15 frames, on top of those stepOnce ran, outlast the rest, and the jelly takes strikes again.
  runSeconds(0.25f);
  EXPECT_TRUE(jelly->canApplyForce);
}

TEST_F(JellyTest, AStrikeWithoutABodyOfItsOwnDoesNothingOneWithNoLimbNearStillRests) {
  rf::GameObject* j = rf::GameObject::create("Jelly");
  auto* jelly = j->addComponent<ForceJellyZo>();
  rf::GameObject* wall = rf::GameObject::create("Wall");
  wall->addComponent<rf::BoxCollider>();
  hazard_test::Limb far = makeLimb(vec3(5, 0, 0));
  engine.frame();
  // The wall has a collider but no rigidbody, so the collision carries a null body. Such a strike
  // must not use up the jelly's push.
  jelly->onCollisionEnter(touchBy(wall));
  EXPECT_TRUE(jelly->canApplyForce);
  // This striker has a body but is 5 units off, so nothing gets pushed. The rest starts all the
  // same.
  jelly->onCollisionEnter(touchBy(far));
  EXPECT_FALSE(jelly->canApplyForce);
}

TEST_F(JellyTest, TheWobbleEndsExactlyAtItsStartWhateverTheCurveEndsOn) {
  rf::GameObject* j = rf::GameObject::create("Jelly");
  j->transform().setPosition(vec3(1, 2, 3));
  auto* wobble = j->addComponent<WobbleJellyZo>();
  // An ordinary wobble curve would come back to 0 by itself. This one ends at 1, so only an
  // explicit return to the start can pass the last check.
  wobble->movementCurve = {{0.0f, 0.0f}, {1.0f, 1.0f}};  // ends on the full offset
  wobble->duration = 1;
  // The start position is recorded in this frame, so the jelly has to be placed before it.
  engine.frame();
  EXPECT_EQ(wobble->initialPosition, vec3(1, 2, 3));
  // Halfway through, the curve stands at 0.5 and the jelly 0.25 above its start at 2, which makes
  // the full offset 0.5.
  runSeconds(0.5f);
  EXPECT_NEAR(j->transform().position().y, 2.25f, 0.03f);
  float highest = 0;
  // 40 more frames pass the end of the one-second wobble. The highest point is noted on the way,
  // since the jump back hides it afterwards: it must come near 2.5 before the position is exactly
  // the start again.
  for (int f = 0; f < 40; ++f) {
    engine.frame();
    highest = std::max(highest, j->transform().position().y);
  }
  EXPECT_GT(highest, 2.45f);
  EXPECT_EQ(j->transform().position(), vec3(1, 2, 3));
}

// Both side volumes share one animation component, and its inAnim flag is the lock between them: a
// hit sets it, and freeInAnim clears it.
TEST_F(JellyTest, ASideHitWaitsForTheHitPlayingToFreeTheJelly) {
  rf::GameObject* j = rf::GameObject::create("Jelly");
  auto* anim = j->addComponent<JellyWobbleAnimZo>();
  rf::GameObject* top = rf::GameObject::create("Top");
  auto* topSide = top->addComponent<TriggerJellyKy>();
  topSide->jelly = anim;
  rf::GameObject* left = rf::GameObject::create("Left");
  auto* leftSide = left->addComponent<TriggerJellyKy>();
  leftSide->jelly = anim;
  leftSide->jellside = jellyside::leftSide;
  hazard_test::Limb limb = makeLimb(vec3(0));
  hazard_test::Limb prop = makeLimb(vec3(2, 0, 0), "Untagged", false);
  engine.frame();

  leftSide->onTriggerEnter(*prop.col);
  EXPECT_FALSE(anim->inAnim) << "only ragdoll limbs hit";
  topSide->onTriggerEnter(*limb.col);
  EXPECT_TRUE(anim->inAnim);
  leftSide->onTriggerEnter(*limb.col);  // during the top hit: ignored
  EXPECT_TRUE(anim->inAnim);
  EXPECT_TRUE(rf::callMethod(*anim, "freeInAnim"));  // what the clip's end event does
  EXPECT_FALSE(anim->inAnim);
  // The same side and limb that came during the top hit are taken now that the flag is clear.
  leftSide->onTriggerEnter(*limb.col);
  EXPECT_TRUE(anim->inAnim);
}

// The shipped jellies, placed as a level places them.
TEST_F(JellyTest, TheJellyPrefabsComeWired) {
  std::vector<rf::FileError> errors;
  rf::GameObject* side = rf::instantiatePrefab("sideHitJelly", nullptr, errors);
  rf::GameObject* wobbly = rf::instantiatePrefab("wobblyJelly", nullptr, errors);
  rf::GameObject* bouncy = rf::instantiatePrefab("bouncyJelly", nullptr, errors);
  ASSERT_TRUE(side && wobbly && bouncy) << rf::formatErrors(errors);
  // The other two jellies are moved 10 units aside, out of the limb's path, and before the first
  // frame, when the wobble records its start.
  wobbly->transform().setPosition(vec3(10, 0.4f, 0));
  bouncy->transform().setPosition(vec3(-10, 0.4f, 0));
  hazard_test::Limb limb = makeLimb(vec3(-0.71f, 0.3f, 3));
  // At 6 units per second the limb covers the 3 units to the side jelly in 0.5 s, so the 0.6 s
  // below are enough for it to enter.
  limb.rb->setVelocity(vec3(0, 0, -6));  // into the left volume
  engine.frame();
  auto* anim = side->getComponent<JellyWobbleAnimZo>();
  runSeconds(0.6f);
  EXPECT_TRUE(anim->inAnim);
  // 2.2 s have now passed, and the wobble must have put its jelly back exactly where it was
  // placed.
  runSeconds(1.6f);
  EXPECT_EQ(wobbly->transform().position(), vec3(10, 0.4f, 0));
  EXPECT_EQ(bouncy->getComponent<ForceJellyZo>()->interval, 0.2f);
}

}  // namespace
