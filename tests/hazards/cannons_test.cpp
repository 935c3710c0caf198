/*
 * Tests the hazards that shoot or are set off by a press: a turret that aims and fires on a beat,
 * the ball that breaks a limb, and the plunger, button and cannon whose animations call back into
 * code. Turret tests depend on game time, as sight is checked and shots leave at set moments. In
 * the press tests the handler only starts an animation, and the effect comes later from an event
 * in it, so each test looks both before and after that event.
 */
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "hazard_fixture.h"
#include "hazards/cannons.h"

namespace hazard_test {
namespace {

// The turret stands at the origin with its target 6 units along x and nothing between them, so a
// test changes only what it needs.
class TurretTest : public HazardTest {
 protected:
  CannonZo* turret = nullptr;
  rf::GameObject* target = nullptr;
  rf::GameObject* ball = nullptr;

  TurretTest() {
    auto* g = rf::GameObject::create("turret");
    turret = g->addComponent<CannonZo>();
    auto* muzzle = rf::GameObject::create("muzzle", &g->transform());
    muzzle->transform().setLocalPosition({0, 0, 0});
    turret->muzzle = muzzle;
    ball = rf::GameObject::create("ball");
    // The template stays inactive, which keeps it out of the tag search in shots(); only fired
    // copies are counted.
    ball->setActive(false);
    ball->setTag("shot");
    ball->transform().setLocalScale({0.3f, 0.3f, 0.3f});
    ball->addComponent<rf::SphereCollider>()->setRadius(0.5f);
    ball->addComponent<rf::Rigidbody>()->setUseGravity(false);
    turret->projectileTemplate = ball;
    target = makeBox("target", "Untagged", {6, 0, 0}, {1, 1, 1});
    turret->target = target;
  }
  // Counts active objects with the projectile's tag, so it drops again if shots are removed.
  static int shots() { return static_cast<int>(rf::GameObject::findGameObjectsWithTag("shot").size()); }
};

TEST_F(TurretTest, ItsUpAxisFollowsTheTargetInTheScreenPlane) {
  const rf::vec3 where[] = {{6, 0, 0}, {0, 4, 0}, {-3, -3, 2}, {2, 5, -1}};
  for (const rf::vec3& at : where) {
    target->transform().setPosition(at);
    engine.frame();
    // Depth is left out of the aim: for a target at (-3, -3, 2) the up axis must be about (-0.71,
    // -0.71, 0).
    const rf::vec3 want = rf::math::normalizeSafe(rf::vec3(at.x, at.y, 0));
    const rf::vec3 up = turret->transform().up();
    EXPECT_NEAR(up.x, want.x, 1e-4);
    EXPECT_NEAR(up.y, want.y, 1e-4);
    EXPECT_NEAR(up.z, 0, 1e-4);
  }
}

TEST_F(TurretTest, WithoutATargetItNeitherTurnsNorFires) {
  turret->target = nullptr;
  turret->transform().setRotation(rf::math::euler(0, 0, 30));
  // Long enough to pass the beat at 4 s, on which the next test sees a turret with a visible
  // target fire.
  runSeconds(4.5f);
  EXPECT_EQ(shots(), 0);
  EXPECT_NEAR(turret->transform().eulerAngles().z, 30, 1e-3);
}

TEST_F(TurretTest, AHiddenTargetIsNeverFiredAtOneInViewOnTheBeatAfterTheNextCheck) {
  // It stands halfway to the target and is 4 units tall, so the sight ray meets it first.
  auto* wall = makeBox("wall", "Untagged", {3, 0, 0}, {0.5f, 4, 4});
  runSeconds(3.1f);
  EXPECT_EQ(shots(), 0) << "hidden behind the wall through a beat";
  EXPECT_FALSE(turret->canFire);
  wall->setActive(false);  // in view from 3.1 s; the check at 3.5 s sees it
  // Negative means no shot so far; the loop then keeps the time of the first frame in which one
  // exists.
  double firstShot = -1;
  while (rf::Time::timeAsDouble() < 4.6) {
    engine.frame();
    if (firstShot < 0 && shots() > 0) firstShot = rf::Time::timeAsDouble();
  }
  EXPECT_GE(firstShot, 4.0) << "not before the next beat";
  EXPECT_LE(firstShot, 4.0 + CannonZo::kFireWindow + 1e-6);
  // Shots leave only inside the beat's window: none after it.
  const int inWindow = shots();
  // From 4.6 s this runs to about 5.9 s, where an unchanged count shows that firing ended with the
  // window.
  runSeconds(1.3f);
  EXPECT_EQ(shots(), inWindow);
}

TEST_F(TurretTest, AChildColliderOfTheTargetHidesIt) {
  // With the target's own collider off, the ray can meet only the child, and a hit on a child does
  // not count as seeing the target.
  target->getComponent<rf::Collider>()->setEnabled(false);
  auto* part = rf::GameObject::create("part", &target->transform());
  part->addComponent<rf::BoxCollider>();
  engine.frame();
  EXPECT_FALSE(turret->IsTargetVisible());
  target->getComponent<rf::Collider>()->setEnabled(true);
  part->setActive(false);
  // No frame runs in between: the ray is cast inside the call and already sees the changed
  // colliders.
  EXPECT_TRUE(turret->IsTargetVisible());
  // The near face of the target, a box 1 unit wide centred at 6, is at 5.5, so a ray of 5 ends
  // short of it.
  turret->visibilityRange = 5;
  EXPECT_FALSE(turret->IsTargetVisible()) << "beyond the ray's reach";
}

TEST_F(TurretTest, ANewProjectileStartsAtScaleZeroGrowsInHalfItsDurationAndFlies) {
  turret->target = nullptr;  // no aiming, no beat: fire by hand
  // A quarter turn about y swings the forward axis from +z to +x, which makes the direction of
  // launch easy to tell.
  turret->muzzle->transform().setRotation(rf::math::euler(0, 90, 0));  // forward = +x
  engine.frame();
  turret->Fire();
  auto found = rf::GameObject::findGameObjectsWithTag("shot");
  ASSERT_EQ(found.size(), 1u);
  rf::GameObject* shot = found[0];
  // The copy does not appear at the template's scale of 0.3, even for the moment before its first
  // frame.
  EXPECT_EQ(shot->transform().localScale(), rf::vec3(0)) << "invisible when created";
  engine.frame();
  const float partway = shot->transform().localScale().x;
  EXPECT_GT(partway, 0);
  EXPECT_LT(partway, 0.3f);
  engine.runFrames(2);  // 3 frames = 0.05 s, half the default 0.1 s
  EXPECT_EQ(shot->transform().localScale(), rf::vec3(0.3f));
  stepOnce();
  const rf::vec3 v = shot->getComponent<rf::Rigidbody>()->velocity();
  // 1000 over one 0.02 s step gives 20 units per second. A launch applied again on later steps
  // would give a multiple of that.
  EXPECT_NEAR(v.x, 1000 * 0.02f, 0.5f) << "launched along the muzzle's forward axis";
  EXPECT_NEAR(v.z, 0, 1e-3);
}

// A ball is good for one limb: an untagged object leaves it live, the first figure's limb spends
// it, and later contacts are ignored.
TEST_F(HazardTest, ABallBreaksTheFirstLimbItStrikesAndIsRemovedSoonAfter) {
  rf::GameObject* record = makeRecord();
  auto* g = rf::GameObject::create("ball");
  g->addComponent<rf::SphereCollider>();
  auto* rb = g->addComponent<rf::Rigidbody>();
  rb->setUseGravity(false);
  auto* b = g->addComponent<cannonBall>();
  Limb limb = makeLimb({5, 0, 0}, "ragdoll", true, record);
  Limb other = makeLimb({-5, 0, 0}, "ragdoll", true, record);
  Limb crate = makeLimb({0, 5, 0}, "Untagged");
  engine.frame();
  // The struck limb is pushed along this velocity, so the ball needs one before the contact is
  // handed over.
  rb->setVelocity({10, 0, 0});
  b->onCollisionEnter(touchBy(crate));
  EXPECT_FALSE(b->isSpent);
  b->onCollisionEnter(touchBy(limb));
  EXPECT_TRUE(limb.broken());
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "cannonBall");
  b->onCollisionEnter(touchBy(other));
  EXPECT_FALSE(other.broken()) << "spent";
  stepOnce();
  EXPECT_GT(limb.velocity().x, 2) << "pushed on along the flight";
  // Removal is delayed, so the ball is looked up only after the wait.
  runSeconds(0.6f);
  EXPECT_FALSE(rf::GameObject::find("ball"));
}

// The plunger: a controller whose "detonator" state calls detonaterCalled at 0.3 s.
class PlungerTest : public HazardTest {
 protected:
  TriggerDetonatorZo* plunger = nullptr;
  rf::GameObject *on = nullptr, *off = nullptr;
  Limb limb;
  // The object is switched on only once the animator, bomb and plunger are all attached, so that
  // awake finds them together. The items to swap are assigned afterwards, as they are needed only
  // at the press.
  PlungerTest() {
    auto* g = rf::GameObject::create("plunger");
    g->setActive(false);  // the controller is loaded on awake
    rf::GameObject::create("Handle", &g->transform());
    auto* a = g->addComponent<rf::Animator>();
    a->controller.name = "detonator";
    g->addComponent<bomb>();
    plunger = g->addComponent<TriggerDetonatorZo>();
    g->setActive(true);
    on = rf::GameObject::create("sparks");
    on->setActive(false);
    off = rf::GameObject::create("fuse");
    plunger->turnOnItem = on;
    plunger->turnOffItem = off;
    // At 20 units a touch blast would miss it, so a break proves that the plunger used the remote
    // blast.
    limb = makeLimb({20, 0, 0});
    engine.frame();
  }
  // Each call makes a new box and returns its collider, which the tests pass to the handler
  // themselves.
  rf::Collider& entering(const char* tag) { return *makeBox("presser", tag, {0, 1, 0}, {0.2f, 0.2f, 0.2f}, true)->getComponent<rf::Collider>(); }
};

TEST_F(PlungerTest, OnlyTheFirstPusherPressesItAndThePressBlowsTheBomb) {
  EXPECT_TRUE(plunger->animator);
  EXPECT_TRUE(plunger->bomb);
  plunger->onTriggerEnter(entering("ragdoll"));
  // A full second is well past the event at 0.3 s, so a press that was wrongly started would have
  // shown by now.
  runSeconds(1);
  EXPECT_FALSE(plunger->iscalled);
  EXPECT_TRUE(off->activeSelf()) << "a non-pusher does nothing";
  EXPECT_FALSE(limb.broken());

  plunger->onTriggerEnter(entering("pusher"));
  EXPECT_TRUE(plunger->iscalled);
  runSeconds(0.2f);
  EXPECT_TRUE(off->activeSelf()) << "not before the handle is down";
  // The two waits put the checks at about 0.2 s and 0.4 s, on either side of the event at 0.3 s.
  runSeconds(0.2f);
  EXPECT_FALSE(off->activeSelf());
  EXPECT_TRUE(on->activeSelf());
  EXPECT_TRUE(limb.broken()) << "a remote blast reaches 20 units";

  // Switched back on so that a second press would be seen turning it off.
  off->setActive(true);
  plunger->onTriggerEnter(entering("pusher"));
  runSeconds(1);
  EXPECT_TRUE(off->activeSelf()) << "a second pusher does nothing";
}

// Here the press is started by calling detonate() and no bomb is attached; the swap of the two
// items is the whole effect.
TEST_F(HazardTest, PushDownDetonatorSwapsItsItemsWhenItsPressEnds) {
  auto* g = rf::GameObject::create("button");
  g->setActive(false);
  rf::GameObject::create("Handle", &g->transform());
  g->addComponent<rf::Animator>()->controller.name = "detonator";
  auto* d = g->addComponent<PushDownDetonatorZo>();
  g->setActive(true);
  auto* on = rf::GameObject::create("lit");
  on->setActive(false);
  auto* off = rf::GameObject::create("unlit");
  d->turnOnItem = on;
  d->turnOffItem = off;
  engine.frame();
  EXPECT_TRUE(d->animator);
  d->detonate();
  runSeconds(0.5f);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
}

// The trigger sits on a child and is given no references, so it must reach the cannon above it.
// Entry starts the clip, and the clip blows the bomb and shows the flash.
TEST_F(HazardTest, TheCannonPropFiresOnceOnAnyEntryAndItsClipBlowsTheBomb) {
  auto* g = rf::GameObject::create("cannon");
  g->setActive(false);
  rf::GameObject::create("Barrel", &g->transform());
  auto* flash = rf::GameObject::create("Flash", &g->transform());
  flash->setActive(false);
  auto* anim = g->addComponent<rf::Animation>();
  anim->clip.name = "cannonFire";
  // Without this the clip could start by itself and blow the bomb before anything entered.
  anim->playAutomatically = false;
  auto* b = g->addComponent<bomb>();
  g->addComponent<CanonZo>();
  auto* trigger = rf::GameObject::create("trigger", &g->transform());
  auto* t = trigger->addComponent<TriggerCanonZo>();
  g->setActive(true);
  Limb limb = makeLimb({10, 0, 0});
  engine.frame();
  EXPECT_FALSE(anim->isPlaying());
  t->onTriggerEnter(*makeBox("crate", "Untagged", {0, 3, 0}, {1, 1, 1}, true)->getComponent<rf::Collider>());
  EXPECT_TRUE(t->isEntered);
  EXPECT_TRUE(anim->isPlaying());
  runSeconds(0.5f);
  EXPECT_FALSE(b->isexploded);
  // The bomb is still whole at 0.5 s and gone by 0.7 s, so it follows the clip's event and not the
  // entry.
  runSeconds(0.2f);
  EXPECT_TRUE(b->isexploded);
  EXPECT_TRUE(limb.broken());
  EXPECT_TRUE(flash->activeSelf());
  // At about 1.2 s the first run of the clip is over, so a clip found playing after the next entry
  // could only be a second shot.
  runSeconds(0.5f);
  t->onTriggerEnter(*limb.col);
  EXPECT_FALSE(anim->isPlaying()) << "fires once";
}

}  // namespace
}  // namespace hazard_test
