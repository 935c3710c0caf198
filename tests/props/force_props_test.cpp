// Magnets, treadmills, floor buttons, constant force, barrel bursts and the size power-up.
#include <cmath>

#include "engine/physics/constant_force.h"
#include "engine/puppet/puppet_scale.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"
#include "hazards/bombs.h"
#include "hazards/barrel_burst.h"
#include "hazards/constant_force_apply.h"
#include "hazards/magnet_controller.h"
#include "hazards/power_up_size.h"
#include "hazards/press_button.h"
#include "hazards/treadmill.h"
#include "props_fixture.h"

namespace props_test {
namespace {

using rf::GameObject;
using rf::vec3;

// The limbs are weightless, so a speed measured here comes from the pull and not from falling.
// Each one sets a case: near and far at distances 1 and 2 for the falloff, centre 0.0005 away for
// the cut-off, outside 6 away for the radius.
TEST_F(PropsTest, MagnetPullFallsOffAsOneOverDistanceAndSparesTheCentre) {
  auto* magnet = object("Magnet", {0, 5, 0})->addComponent<MagneticControllerZo>();
  magnet->magnetF = 0.01f;  // weak, so the limbs barely move while they are measured
  GameObject* centre = limb("centre", {0, 5.0005f, 0});
  GameObject* near = limb("near", {1, 5, 0});
  GameObject* far = limb("far", {0, 5, -2});
  GameObject* outside = limb("outside", {6, 5, 0});
  // The same distance as near, mirrored, so the tag alone accounts for a difference between them.
  GameObject* untagged = limb("untagged", {-1, 5, 0}, "Untagged");
  // A tagged collider whose body sits on its parent is not pulled.
  GameObject* parent = object("parent", {0, 4, 0});
  parent->addComponent<rf::Rigidbody>()->setUseGravity(false);
  GameObject* child = object("child", {0, 4, 0}, "ragdoll", parent);
  child->addComponent<rf::SphereCollider>()->setRadius(0.1f);
  // Four frames are about 0.067 s, room for three 0.02 s physics steps, which are what turn the
  // forces into velocity.
  engine.runFrames(4);

  auto speed = [](GameObject* g) { return glm::length(g->getComponent<rf::Rigidbody>()->velocity()); };
  EXPECT_EQ(speed(centre), 0.0f) << "0.001 or closer: no pull";
  EXPECT_EQ(speed(outside), 0.0f);
  EXPECT_EQ(speed(untagged), 0.0f);
  EXPECT_EQ(speed(parent), 0.0f);
  // This has to stop the test on failure, because the ratio below divides by near's speed and the
  // direction normalises its velocity.
  ASSERT_GT(speed(near), 0.0f);
  EXPECT_NEAR(speed(far) / speed(near), 0.5f, 1e-3f) << "twice as far, half the pull";
  const vec3 dir = glm::normalize(near->getComponent<rf::Rigidbody>()->velocity());
  EXPECT_NEAR(dir.x, -1.0f, 1e-4f) << "toward the magnet";
}

TEST_F(PropsTest, MagnetPullPerGameSecondHoldsInSlowMotionAndStopsWithTheObject) {
  GameObject* m = object("Magnet", {0, 5, 0});
  m->addComponent<MagneticControllerZo>()->magnetF = 0.01f;
  GameObject* l = limb("limb", {1, 5, 0});
  auto* rb = l->getComponent<rf::Rigidbody>();
  // 60 frames at half speed advance the game clock by 60 × 1/120 = 0.5 s, the same as the 30
  // full-speed frames later. If the force ignored frame time, the slow run would add up 60 equal
  // pushes against 30, and the ratio at the end would come out near 0.5.
  rf::Time::setTimeScale(0.5f);  // each frame's force is half as big
  engine.runFrames(60);          // half a second of game time
  const float slow = glm::length(rb->velocity());
  ASSERT_GT(slow, 0);
  m->setActive(false);
  // Three half-speed frames are 0.025 s, longer than one 0.02 s step, so leftover forces are spent
  // before the velocity is zeroed; otherwise they would show up in the zero check.
  engine.runFrames(3);  // forces of the last frames still act at the next step
  rb->setVelocity({0, 0, 0});
  engine.runFrames(30);
  EXPECT_EQ(glm::length(rb->velocity()), 0.0f) << "an inactive magnet pulls nothing";
  m->setActive(true);
  rf::Time::setTimeScale(1);
  engine.runFrames(30);  // the same half second at full speed
  EXPECT_NEAR(glm::length(rb->velocity()) / slow, 1.0f, 0.05f) << "the pull is scaled by frame time";
}

// The members are initialised after the PropsTest base, so the engine and the registered types
// exist when the objects are made. The magnet object starts switched off, which lets an active
// field show that an entry switched it on.
struct TreadmillTest : PropsTest {
  GameObject* field = object("Magnet Field", {0, 2, 0});
  Treadmill* belt = object("Treadmill")->addComponent<Treadmill>();

  TreadmillTest() {
    field->addComponent<MagneticControllerZo>();
    field->setActive(false);
    belt->magnetForce = field;
  }
};

// The entries come at about 0, 0.5 and 1 s. The checks at 1.45 and 1.55 s leave three frames on
// either side of the switch-off. A timer restarted by every entry would instead hold the magnet on
// until 2.5 s.
TEST_F(TreadmillTest, EntriesWithinABurstKeepTheMagnetOnOnlyUntilOnePointFiveSecondsAfterTheFirst) {
  engine.frame();
  belt->onTriggerEnter(tagged("Untagged"));
  EXPECT_FALSE(field->activeSelf()) << "only figure limbs switch it on";

  belt->onTriggerEnter(tagged("ragdoll"));
  const double first = now();
  EXPECT_TRUE(field->activeSelf());
  seconds(0.5);
  belt->onTriggerEnter(tagged("ragdoll"));
  seconds(0.5);
  belt->onTriggerEnter(tagged("ragdoll"));
  while (now() - first < 1.45) engine.frame();
  EXPECT_TRUE(field->activeSelf());
  while (now() - first < 1.55) engine.frame();
  EXPECT_FALSE(field->activeSelf()) << "off 1.5 s after the first entry, not the last";
  seconds(2);
  EXPECT_FALSE(field->activeSelf()) << "the later entries' calls were cancelled";

  belt->onTriggerEnter(tagged("ragdoll"));
  const double again = now();
  while (now() - again < 1.45) engine.frame();
  EXPECT_TRUE(field->activeSelf()) << "a later entry gives a fresh 1.5 s";
  seconds(0.1);
  EXPECT_FALSE(field->activeSelf());
}

TEST_F(TreadmillTest, TheBeltScrollsWithGameTimeAndGetsItsOffsetBack) {
  rf::Material m;
  // A nonzero starting offset tells scrolling apart from restoring: while the belt runs, x is 0
  // and y is game time times scrollSpeed, about 2 after one second, with nothing of the 0.75 added
  // in.
  m.textureOffset = {0.25f, 0.75f};
  auto shared = rf::MaterialLibrary::add("belt.test", m);
  belt->treadmillMaterial.name = "belt.test";
  belt->scrollSpeed = 2;
  seconds(1);
  EXPECT_FLOAT_EQ(shared->textureOffset.x, 0);
  EXPECT_NEAR(shared->textureOffset.y, now() * 2, 1e-5);
  rf::Time::setTimeScale(0);
  const float held = shared->textureOffset.y;
  seconds(1);
  EXPECT_FLOAT_EQ(shared->textureOffset.y, held) << "game time stands still";
  // The material stays in the library after the belt is gone, so the old offset has to be put back
  // when the belt goes. The frame that follows lets the destruction take effect before the check.
  rf::destroy(belt->gameObject());
  engine.frame();
  EXPECT_EQ(shared->textureOffset, rf::vec2(0.25f, 0.75f)) << "the next level's belts start where they were";
}

TEST_F(TreadmillTest, WithoutAMagnetAnEntryDoesNothing) {
  belt->magnetForce.reset();
  belt->onTriggerEnter(tagged("ragdoll"));
  seconds(2);
  EXPECT_FALSE(belt->isInvoking("DisableMagentForce"));
  EXPECT_FALSE(field->activeSelf());
}

// Both targets start inactive, so an active one shows that the events ran. The Events object is
// made by a separate call because one test needs a level without it.
struct ButtonTest : PropsTest {
  GameObject* button = object("Button", {1, 0.3f, 2});
  PressButtonZo* press = button->addComponent<PressButtonZo>();
  GameObject* trapdoor = object("Trapdoor");
  GameObject* saw = object("Saw");

  void addEvents() {
    auto* ev = object("Events")->addComponent<EventsButtonZo>();
    ev->events = {trapdoor, rf::Ref<GameObject>(), saw};  // a missing entry is skipped
  }
  ButtonTest() {
    button->addComponent<rf::BoxCollider>();
    trapdoor->setActive(false);
    saw->setActive(false);
  }
};

TEST_F(ButtonTest, TheFirstFigureSinksItOverHalfASecondAndSetsOffTheEvents) {
  addEvents();
  press->desiredXvalue = 0.1f;
  engine.frame();
  press->onCollisionEnter(contactWith("Untagged"));
  EXPECT_FALSE(press->isButtonAlreadyPressed);

  press->onCollisionEnter(contactWith("ragdoll"));
  EXPECT_TRUE(press->isButtonAlreadyPressed);
  EXPECT_TRUE(trapdoor->activeSelf() && saw->activeSelf()) << "events start at the press";
  // Starting from (1, 0.3, 2), x drops by desiredXvalue, 0.1, and y by the default 0.2, giving
  // (0.9, 0.1, 2).
  const vec3 target{0.9f, 0.1f, 2};
  EXPECT_NEAR(glm::distance(press->desiredPosition, target), 0, 1e-6f);
  // 15 of the 30 frames in half a second: y has gone 0.1 of its 0.2, from 0.3 to 0.2. The 16
  // frames after that pass the end by one, at 0.517 s, so the final position can be compared
  // exactly.
  engine.runFrames(15);  // a quarter second: half way
  EXPECT_NEAR(button->transform().position().y, 0.2f, 0.01f);
  engine.runFrames(16);
  EXPECT_EQ(button->transform().position(), press->desiredPosition) << "exactly there at the end";
}

TEST_F(ButtonTest, ASecondFigureOnAPressedButtonDoesNothing) {
  addEvents();
  engine.frame();
  press->onCollisionEnter(contactWith("ragdoll"));
  seconds(1);
  // Switched off by hand, so that a second run of the events would show as the trapdoor coming
  // back on.
  trapdoor->setActive(false);
  const vec3 down = button->transform().position();
  press->onCollisionEnter(contactWith("ragdoll"));
  seconds(1);
  EXPECT_EQ(button->transform().position(), down) << "no second sink";
  EXPECT_FALSE(trapdoor->activeSelf()) << "no second round of events";
}

TEST_F(ButtonTest, ALevelWithoutEventsStillLetsItSink) {
  engine.frame();
  press->onCollisionEnter(contactWith("ragdoll"));
  seconds(1);
  EXPECT_NEAR(button->transform().position().y, 0.1f, 1e-6f);
}

TEST_F(ButtonTest, AFallingLimbPressesItThroughThePhysics) {
  addEvents();
  // A falling body replaces the contact built by hand in the other tests, so this also covers the
  // physics handing the strike to the button. limb() turns gravity off, hence the line below.
  GameObject* l = limb("foot", {1, 1.5f, 2});
  l->getComponent<rf::Rigidbody>()->setUseGravity(true);
  seconds(1.5);
  EXPECT_TRUE(press->isButtonAlreadyPressed);
  EXPECT_TRUE(trapdoor->activeSelf());
  EXPECT_LT(button->transform().position().y, 0.3f);
}

TEST_F(PropsTest, ConstantForceTakesItsComponentAndFollowsFieldChangesNextFrame) {
  GameObject* g = object("Pusher");
  g->addComponent<rf::Rigidbody>();
  auto* cf = g->addComponent<rf::ConstantForce>();
  auto* driver = g->addComponent<ConstantForceApplyZo>();
  driver->forceDirection = {0, 3, 4};
  engine.frame();
  EXPECT_EQ(driver->steadyForce.get(), cf);
  // (0, 3, 4) has length 5, so its unit vector (0, 0.6, 0.8) times the default magnitude of 1000
  // gives (0, 600, 800).
  EXPECT_NEAR(glm::distance(cf->force, vec3(0, 600, 800)), 0, 1e-3f);
  driver->forceMagnitude = 10;
  driver->forceDirection = {0, 0, 0.000001f};
  engine.frame();
  EXPECT_EQ(cf->force, vec3(0)) << "a direction too short to normalise gives no force";
  driver->forceDirection = {-2, 0, 0};
  engine.frame();
  EXPECT_EQ(cf->force, vec3(-10, 0, 0));
}

TEST_F(PropsTest, BarrelsBurstOnEveryFigureStrikeAndOnlyActiveOnesAreCollected) {
  GameObject* barrels = object("Barrels", {0, 0, 0});
  auto makeBarrel = [&](const char* name, vec3 at) {
    GameObject* b = object(name, at, "", barrels);
    b->addComponent<rf::Rigidbody>()->setUseGravity(false);
    b->addComponent<rf::CapsuleCollider>();
    return b;
  };
  GameObject* a = makeBarrel("a", {-3, 0, 0});
  GameObject* b = makeBarrel("b", {3, 0, 0});
  makeBarrel("spare", {0, 0, 9})->setActive(false);
  auto* burst = object("Plate", {0, -2, 0})->addComponent<ApplyForce>();
  burst->barrels = barrels;
  burst->applyForce = 50;
  engine.frame();
  ASSERT_EQ(burst->barrelsRB.size(), 2u);

  burst->onCollisionEnter(contactWith("breaker"));
  engine.runFrames(2);
  EXPECT_EQ(glm::length(a->getComponent<rf::Rigidbody>()->velocity()), 0.0f) << "only figures set it off";

  burst->onCollisionEnter(contactWith("ragdoll"));
  engine.runFrames(2);
  const vec3 va = a->getComponent<rf::Rigidbody>()->velocity();
  EXPECT_GT(va.y, 0) << "each is blasted from its own centre: straight up";
  EXPECT_NEAR(va.y, b->getComponent<rf::Rigidbody>()->velocity().y, 1e-4f) << "full strength for both";
  // With no gravity the barrels keep their first velocity, so an equal second burst must double
  // it.
  burst->onCollisionEnter(contactWith("ragdoll"));
  engine.runFrames(2);
  EXPECT_NEAR(a->getComponent<rf::Rigidbody>()->velocity().y, 2 * va.y, 1e-3f) << "it repeats";
}

// Declaration order matters: scaling, power and glow are initialised from members above them. glow
// starts on and burst off, so taking the pickup has to flip both.
struct PowerUpTest : PropsTest {
  GameObject* figure = object("figure");
  rf::PuppetScale* scaling = figure->addComponent<rf::PuppetScale>();
  GameObject* pickup = object("PowerUp", {0, 1, 0});
  powerUpSize* power = pickup->addComponent<powerUpSize>();
  GameObject* glow = object("Glow", {0, 1, 0}, "", pickup);
  GameObject* burst = object("Burst");

  PowerUpTest() {
    power->figureScaling = scaling;
    power->turnOffObject = {glow};
    power->turnOnObject = {burst};
    burst->setActive(false);
  }
};

TEST_F(PowerUpTest, GrowingRunsOverTheDurationAndEndsOnTheLastFrameInsideIt) {
  power->scalingAmount = 3;
  power->durationOfIncease = 0.51f;  // frames fall at 0.5 and 0.5167: the last one inside is 0.5
  engine.frame();
  power->onTriggerEnter(tagged("Untagged"));  // anything takes it
  EXPECT_TRUE(power->isentered);
  EXPECT_TRUE(burst->activeSelf());
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_FLOAT_EQ(scaling->masterScale, 1) << "t = 0 on the entry frame";
  engine.runFrames(15);
  // The scale is 1 + (3 - 1) × t / 0.51. After 15 frames t is 0.25 and the scale about 1.98; the
  // last frame inside, t = 0.5, leaves it at about 2.96, with no final step to 3.
  EXPECT_NEAR(scaling->masterScale, 1 + 2 * 0.25f / 0.51f, 1e-4f);
  engine.runFrames(40);
  EXPECT_NEAR(scaling->masterScale, 1 + 2 * 0.5f / 0.51f, 1e-4f) << "just short of 3";

  power->onTriggerEnter(tagged("ragdoll"));
  engine.runFrames(10);
  EXPECT_NEAR(scaling->masterScale, 1 + 2 * 0.5f / 0.51f, 1e-4f) << "it works once";
  EXPECT_EQ(pickup->getComponent<::bomb>(), nullptr);
}

TEST_F(PowerUpTest, AShrinkBlastsTheBombOnItsObjectOnlyAfterTheScaling) {
  // The leading :: is needed: inside its own initialiser the variable bomb already hides the type
  // of that name.
  auto* bomb = pickup->addComponent<::bomb>();
  power->scalingAmount = 0.5f;
  power->durationOfIncease = 0.5f;
  engine.frame();
  EXPECT_EQ(power->bomb.get(), bomb);
  power->onTriggerEnter(tagged("ragdoll"));
  engine.runFrames(25);
  EXPECT_FALSE(bomb->isexploded);
  EXPECT_LT(scaling->masterScale, 1);
  engine.runFrames(10);
  EXPECT_TRUE(bomb->isexploded) << "blasted";
  // Frame 30 falls on 0.5 s and no longer counts, so frame 29 is the last: 1 - 0.5 × 0.4833 / 0.5
  // = 0.5167, inside the 0.02 tolerance below.
  EXPECT_GT(scaling->masterScale, 0.5f) << "the last frame inside the half second falls just short";
  EXPECT_NEAR(scaling->masterScale, 0.5f, 0.02f);
}

TEST_F(PowerUpTest, AShrinkWithoutABombShrinksAndStopsAndAGrowthNeverBlasts) {
  power->scalingAmount = 0.25f;
  power->durationOfIncease = 0.25f;
  engine.frame();
  EXPECT_FALSE(power->bomb);
  power->onTriggerEnter(tagged("ragdoll"));
  seconds(1);
  EXPECT_NEAR(scaling->masterScale, 0.25f, 0.05f);

  GameObject* other = object("Grow");
  auto* bomb = other->addComponent<::bomb>();
  auto* grow = other->addComponent<powerUpSize>();
  grow->scalingAmount = 2;
  grow->durationOfIncease = 0.1f;
  engine.frame();
  grow->onTriggerEnter(tagged("ragdoll"));
  seconds(1);
  EXPECT_FALSE(bomb->isexploded) << "no figure to scale, and a growth ends without a blast";
}

TEST_F(PowerUpTest, AZeroDurationScalesAtOnce) {
  power->scalingAmount = 2;
  // Elapsed time over duration would be 0/0 at entry and put NaN in the scale. The full amount has
  // to be there straight after the callback, before another frame runs.
  power->durationOfIncease = 0;
  engine.frame();
  power->onTriggerEnter(tagged("ragdoll"));
  EXPECT_FLOAT_EQ(scaling->masterScale, 2) << "not 0/0";
}

}  // namespace
}  // namespace props_test
