// Traps, resetters, the release trigger, the movers, cups, sound props and the scooter.
#include <cmath>

#include "engine/anim/animator.h"
#include "hazards/cups_on.h"
#include "hazards/mover_cash_pick.h"
#include "hazards/mover_elephant.h"
#include "hazards/object_reset.h"
#include "hazards/prop_sounds.h"
#include "hazards/props_woken.h"
#include "hazards/release_trigger.h"
#include "hazards/scooter_trigger.h"
#include "hazards/trap.h"
#include "props_fixture.h"

namespace props_test {
namespace {

using rf::GameObject;
using rf::vec3;

// The result is in degrees: ten degrees a frame over three frames is compared with 30 further
// down.
float angleBetween(const rf::quat& a, const rf::quat& b) { return rf::math::angle(a, b); }

// The breaker contact comes first, while the animator is still off, so a trap that ignored the tag
// would show up before the figure's strike hides the difference.
TEST_F(PropsTest, ATrapStartsItsAnimationOnAFigureStrikeOnly) {
  GameObject* g = object("Bear Trap");
  auto* anim = g->addComponent<rf::Animator>();
  anim->setEnabled(false);
  auto* trap = g->addComponent<Trap>();
  trap->trap = anim;
  trap->onCollisionEnter(contactWith("breaker"));
  EXPECT_FALSE(anim->enabled());
  trap->onCollisionEnter(contactWith("ragdoll"));
  EXPECT_TRUE(anim->enabled());
  trap->trap.reset();
  trap->onCollisionEnter(contactWith("ragdoll"));  // nothing set: nothing happens
}

// Both resetters: a knocked-away object is back at its fixed place, at rest, at every
// multiple of its period after the first frame.
void checkResets(rf::Engine& engine, GameObject* g, float period, vec3 place, rf::quat rotation) {
  // Both callers switch gravity off, so the set velocity carries the body away until the reset and
  // the zero velocities afterwards can be compared exactly.
  auto* rb = g->getComponent<rf::Rigidbody>();
  engine.frame();  // the first frame: the routine starts
  // Time is measured from the end of the first frame because the routine's waits begin there;
  // counted from an earlier moment, each deadline would fall too soon.
  const double start = rf::Time::timeAsDouble();
  for (int k = 1; k <= 3; ++k) {
    rb->setVelocity({4, 3, -2});  // knocked away
    rb->setAngularVelocity({0, 5, 0});
    while (rf::Time::timeAsDouble() - start < k * period - 0.1) engine.frame();
    // A look 0.1 s ahead of the deadline, at 5.9 s for a period of 6, proves that the object was
    // really away and that the reset does not come early. A failed ASSERT leaves this helper but
    // not the calling test, whose remaining checks still run.
    ASSERT_GT(glm::distance(g->transform().position(), place), 0.5f) << "reset " << k << " came early";
    while (rf::Time::timeAsDouble() - start < k * period - 1e-6) engine.frame();
    // The loop above stops at the first frame that reaches k * period. The 1e-6 absorbs rounding
    // in the summed frame times, which could otherwise let one more frame run and move the object
    // on.
    EXPECT_NEAR(glm::distance(g->transform().position(), place), 0, 1e-5f) << "reset " << k;
    EXPECT_LT(angleBetween(g->transform().rotation(), rotation), 0.01f) << "reset " << k;
    EXPECT_EQ(rb->velocity(), vec3(0)) << "at rest after reset " << k;
    EXPECT_EQ(rb->angularVelocity(), vec3(0));
    // A reset must leave the body dynamic, or the next round's velocities would not carry it away.
    EXPECT_FALSE(rb->isKinematic());
    engine.frame();
  }
}

TEST_F(PropsTest, ObjectResetZoPutsItBackEverySixSecondsInTheOrientationItStartedIn) {
  GameObject* g = object("Ball", {5, 5, 5});
  g->transform().setEulerAngles({0, 45, 0});
  // Read before the component exists, so the expected orientation is the one the object was placed
  // in, not one the component has written.
  const rf::quat placed = g->transform().rotation();
  g->addComponent<rf::Rigidbody>()->setUseGravity(false);
  g->addComponent<rf::SphereCollider>();
  auto* r = g->addComponent<ObjectResetZo>();
  r->initialPosition = {9, 9, 9};  // a scene value is replaced by the fixed place
  checkResets(engine, g, 6, {-1.32f, 0, -2.84f}, placed);
  EXPECT_EQ(r->initialPosition, vec3(-1.32f, 0, -2.84f));
}

TEST_F(PropsTest, ObjectResetZo2PutsItBackEveryTenSecondsTurnedAboutTheVertical) {
  GameObject* g = object("Car", {0, 0, 0});
  g->addComponent<rf::Rigidbody>()->setUseGravity(false);
  g->addComponent<rf::BoxCollider>();
  auto* r = g->addComponent<ObjectResetZo2>();
  r->moveSpeed = 0;  // the travel is checked below
  const rf::quat turned = ObjectResetZo2::fixedRotation();
  // A unit quaternion has w = cos(angle / 2), so 160.1 degrees gives |w| = cos(80.05°), about
  // 0.173. The absolute value is needed because q and -q are the same rotation.
  EXPECT_NEAR(2 * std::acos(std::abs(turned.w)) * 180 / 3.14159265f, 160.1f, 0.05f);
  EXPECT_GT(std::abs(rf::math::up(turned).y), 0.9999f) << "about the vertical";
  checkResets(engine, g, 10, {-22.1f, 0.25f, 61.7f}, turned);
}

// There is no rigidbody here: the component itself moves the transform, and a reset has to restart
// that travel from the fixed place.
TEST_F(PropsTest, ObjectResetZo2TravelsItsOwnAxesAndRunsTheSamePathAfterEachReset) {
  GameObject* g = object("Car");
  auto* r = g->addComponent<ObjectResetZo2>();
  r->moveDirection = {0, 0, 2};  // normalised: still 5 units per second
  engine.frame();
  const double start = now();
  // Time only runs forward, so calls must come with rising t; an earlier t would return the
  // current position without running a frame.
  auto at = [&](double t) {
    while (now() - start < t - 1e-6) engine.frame();
    return g->transform().position();
  };
  // With a period of 10 s, 11 and 21 both lie one second past a reset. Declarators are evaluated
  // left to right, so the earlier time is reached first.
  const vec3 a = at(11), b = at(21);
  EXPECT_NEAR(glm::distance(a, b), 0, 1e-3f) << "one second after each reset, the same place";
  const vec3 home{-22.1f, 0.25f, 61.7f};
  const vec3 fwd = rf::math::forward(ObjectResetZo2::fixedRotation());
  // The tolerance of 0.1 leaves room for one frame of travel, 5 / 60 = 0.083 units.
  EXPECT_NEAR(glm::distance(a, home + fwd * 5.0f), 0, 0.1f) << "5 units along its own forward";
}

TEST_F(PropsTest, TheReleaseTriggerDropsItsBodyWhenTheWoodLeaves) {
  GameObject* crate = object("Crate", {0, 3, 0});
  auto* rb = crate->addComponent<rf::Rigidbody>();
  // Kinematic keeps the crate hanging against gravity; clearing that flag is the whole release.
  rb->setIsKinematic(true);
  crate->addComponent<rf::BoxCollider>();
  // The volume has no body of its own, so the component has to search upwards and find the
  // crate's.
  GameObject* volume = object("Hold", {0, 3, 0}, "", crate);
  auto* release = volume->addComponent<triggerexit>();
  GameObject* block = object("Block");
  release->blockObject = block;
  engine.frame();
  release->onTriggerExit(tagged("ragdoll"));
  EXPECT_TRUE(rb->isKinematic()) << "only the wood lets it go";
  release->onTriggerExit(tagged("wodd"));
  EXPECT_FALSE(rb->isKinematic()) << "the body on its nearest ancestor";
  EXPECT_TRUE(block->activeSelf()) << "sjd clear";
  // The flag decides whether the block is switched off as well. The second exit meets a body that
  // is already free, so a repeated release must do no harm.
  release->sjd = true;
  release->onTriggerExit(tagged("wodd"));
  EXPECT_FALSE(block->activeSelf());
  // At a gravity of 9.81, half a second of free fall is about 1.2 units, well beyond the 0.5 that
  // the check asks for.
  seconds(0.5);
  EXPECT_LT(crate->transform().position().y, 2.5f) << "it falls";
}

// Members are initialised in declaration order, after the base fixture: elephant must stay above
// walk and anim, whose initialisers use it.
struct ElephantTest : PropsTest {
  GameObject* elephant = object("Elephant", {0, 0, 0});
  movementelephant* walk = elephant->addComponent<movementelephant>();
  rf::Animator* anim = elephant->addComponent<rf::Animator>();
  GameObject* sound = object("Trumpet");
  GameObject* herd = object("Herd");

  ElephantTest() {
    elephant->transform().setEulerAngles({0, 90, 0});  // facing +x
    elephant->addComponent<rf::BoxCollider>()->setIsTrigger(true);
    walk->speed = 2;
    walk->sound = sound;
    walk->elephants = herd;
  }
};

// Entering the fence stops the walk and switches off animator, sound and herd together; leaving it
// switches them back on and removes the elephant's collider, so the stop can happen once.
TEST_F(ElephantTest, ItWaitsAtTheFenceThenWalksOnForGood) {
  seconds(1);
  EXPECT_NEAR(elephant->transform().position().x, 2, 0.05f) << "along its own forward";
  walk->onTriggerEnter(tagged("breaker"));
  EXPECT_TRUE(walk->move);
  walk->onTriggerEnter(tagged("fence"));
  EXPECT_FALSE(walk->move);
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(sound->activeSelf() || herd->activeSelf());
  const float waited = elephant->transform().position().x;
  seconds(1);
  // Exact equality is meant: a waiting elephant may not creep even by a rounding error.
  EXPECT_EQ(elephant->transform().position().x, waited);

  walk->onTriggerExit(tagged("fence"));
  EXPECT_TRUE(walk->move && anim->enabled() && sound->activeSelf() && herd->activeSelf());
  engine.frame();
  EXPECT_EQ(elephant->getComponent<rf::BoxCollider>(), nullptr) << "no fence reaches it again";
  seconds(1);
  // The frame run before the collider check has already moved it 2 / 60 = 0.033 units, which the
  // wider tolerance covers.
  EXPECT_NEAR(elephant->transform().position().x, waited + 2, 0.1f);
}

TEST_F(PropsTest, AWokenArrowFliesAlongItsOwnForward) {
  GameObject* arrow = object("Arrow", {0, 2, 0}, "breaker");
  arrow->transform().setEulerAngles({0, -90, 0});  // facing -x
  auto* fly = arrow->addComponent<moveforward>();
  // Disabled before any frame runs, so the first second shows that the component alone causes the
  // flight.
  fly->setEnabled(false);
  fly->speed = 3;
  seconds(1);
  EXPECT_EQ(arrow->transform().position(), vec3(0, 2, 0)) << "idle until picked";
  fly->setEnabled(true);
  seconds(1);
  EXPECT_NEAR(glm::distance(arrow->transform().position(), vec3(-3, 2, 0)), 0, 0.06f);
}

TEST_F(PropsTest, ThePickupSpinsTenDegreesAFrameAndSwaysBetweenMinusOneAndOne) {
  GameObject* coin = object("Coin", {0.5f, 1, 2});
  auto* pick = coin->addComponent<Player_CashPick>();
  engine.frame();  // start
  const rf::quat before = coin->transform().rotation();
  engine.runFrames(3);
  // The turn is counted per frame, not per second: three frames give 3 * 10 = 30 degrees whatever
  // the frame time.
  EXPECT_NEAR(angleBetween(before, coin->transform().rotation()), 30, 0.01f);
  EXPECT_NEAR(std::abs(rf::math::forward(coin->transform().rotation()).z), 1, 1e-5f) << "about its forward";
  EXPECT_EQ(coin->transform().position(), vec3(0.5f, 1, 2)) << "isMove clear: it only spins";

  pick->isMove = true;
  // One frame's travel at 2 units per second and 60 frames per second.
  const float step = 2.0f / 60.0f;
  float lo = 0, hi = 0;
  int turns = 0;
  bool was = pick->movingTo1;
  // A sweep from -1 to 1 takes about 60 frames at 2 / 60 units each, so 600 frames hold about ten;
  // asking for four turns leaves ample slack.
  for (int i = 0; i < 600; ++i) {
    engine.frame();
    const vec3 p = coin->transform().position();
    lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    // The comparison adds 1 in each frame where the direction flag has flipped.
    turns += pick->movingTo1 != was;
    was = pick->movingTo1;
    ASSERT_EQ(p.y, 1);
    ASSERT_EQ(p.z, 2);
  }
  // The direction changes only once the limit is reached or passed, so the extremes lie at or just
  // outside ±1, never short of them.
  EXPECT_GE(hi, 1.0f);
  EXPECT_LE(hi, 1.0f + step + 1e-5f) << "overshoots by at most one frame's step";
  EXPECT_LE(lo, -1.0f);
  EXPECT_GE(lo, -1.0f - step - 1e-5f);
  EXPECT_GE(turns, 4);
}

TEST_F(PropsTest, ACupBreaksOnABreakerAndLeavesItsParentWhereItStands) {
  // The shelf stands off the origin so that local and world positions differ: a detach that kept
  // the cup's local offset would drop it at (0.5, 0.2, 0).
  GameObject* shelf = object("Shelf", {2, 1, 0});
  GameObject* cup = object("Cup", {2.5f, 1.2f, 0}, "", shelf);
  GameObject* whole = object("Whole", {2.5f, 1.2f, 0}, "", cup);
  GameObject* broken = object("Broken", {2.5f, 1.2f, 0}, "", cup);
  broken->setActive(false);
  auto* c = cup->addComponent<cupsOn>();
  c->normalCup = whole;
  c->brokenCup = broken;
  c->onTriggerEnter(tagged("ragdoll"));
  EXPECT_TRUE(whole->activeSelf());
  c->onTriggerEnter(tagged("breaker"));
  EXPECT_FALSE(whole->activeSelf());
  EXPECT_TRUE(broken->activeSelf());
  EXPECT_EQ(cup->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(cup->transform().position(), vec3(2.5f, 1.2f, 0)), 0, 1e-6f);
}

// The two components answer to opposite events: one starts its sound when a figure touches, the
// other when a breaker's contact ends.
TEST_F(PropsTest, SoundPropsStartOnAFigureContactAndWhenABreakerLetsGo) {
  GameObject* a = object("Sound A");
  GameObject* b = object("Sound B");
  a->setActive(false);
  b->setActive(false);
  auto* on = object("Bell")->addComponent<propSoundon>();
  on->sound = a;
  auto* off = object("Chime")->addComponent<propsss>();
  off->sound = b;

  on->onCollisionEnter(contactWith("breaker"));
  EXPECT_FALSE(a->activeSelf());
  on->onCollisionEnter(contactWith("nomoveragdoll"));
  EXPECT_TRUE(a->activeSelf()) << "the still figure variant counts";
  // Switched off again so that the second figure tag has to start the sound by itself.
  a->setActive(false);
  on->onCollisionEnter(contactWith("ragdoll"));
  EXPECT_TRUE(a->activeSelf());

  off->onCollisionEnter(contactWith("breaker"));
  EXPECT_FALSE(b->activeSelf()) << "not while the breaker touches";
  off->onCollisionExit(contactWith("ragdoll"));
  EXPECT_FALSE(b->activeSelf());
  off->onCollisionExit(contactWith("breaker"));
  EXPECT_TRUE(b->activeSelf());
}

// Stands in for a limb-placement component of the bike rig.
struct FootGoal : rf::Behaviour {};

struct ScooterTest : PropsTest {
  GameObject* rig = object("Scooter Rig", {3, 0, 0});
  GameObject* scooty = object("Scooter", {3, 0.4f, 0}, "", rig);
  // The rider stands away from the rig, so a parent change that kept local instead of world
  // coordinates would visibly move it.
  GameObject* rider = object("Rider", {1, 1, 0});
  GameObject* pm = object("Go");
  Trigger* mount = object("Mount")->addComponent<Trigger>();
  rf::Behaviour* footGoal = rider->addComponent<FootGoal>();

  ScooterTest() {
    pm->setActive(false);
    mount->player = rider;
    mount->scooty = scooty;
    mount->PM = pm;
    // The empty second entry checks that unset slots are passed over when the listed components
    // are switched off.
    mount->ik = {footGoal, rf::Ref<rf::Behaviour>()};
  }
};

// Showing the go object is immediate, while seating the rider waits 1.5 s and each matching entry
// restarts that wait. With entries at 0 and 1 s, the rider is seated at about 2.5 s.
TEST_F(ScooterTest, ASecondTriggerEntryPostponesTheMount) {
  engine.frame();
  mount->onTriggerEnter(tagged("trigger"));  // the tag must match exactly
  mount->onTriggerEnter(tagged("ragdoll"));
  EXPECT_FALSE(pm->activeSelf());
  // The pending call is looked up by its name, so this string must match the one the mount
  // schedules.
  EXPECT_FALSE(mount->isInvoking("SeatRider"));

  mount->onTriggerEnter(tagged("Trigger"));
  EXPECT_TRUE(pm->activeSelf());
  seconds(1);
  mount->onTriggerEnter(tagged("Trigger"));
  const double last = now();
  while (now() - last < 1.45) engine.frame();
  // By now about 2.45 s have passed since the first entry, so a wait that had not been restarted
  // would already have seated the rider.
  EXPECT_EQ(rider->transform().parent(), nullptr) << "not 1.5 s after the first entry";
  EXPECT_TRUE(footGoal->enabled());
  while (now() - last < 1.55) engine.frame();
  EXPECT_EQ(rider->transform().parent(), &rig->transform()) << "under the scooter's parent";
  EXPECT_NEAR(glm::distance(rider->transform().position(), vec3(1, 1, 0)), 0, 1e-6f) << "where it stood";
  EXPECT_FALSE(footGoal->enabled());
}

}  // namespace
}  // namespace props_test
