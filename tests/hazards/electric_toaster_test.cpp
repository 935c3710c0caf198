// The electric hazards and the toaster: one discharge each, through the shared limb sweep.
#include <functional>
#include <string>

#include "engine/anim/anim_assets.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "hazards/electric_zo.h"
#include "hazards/toaster_contact.h"
#include "hazards/toaster_cooking_zo.h"
#include "game/register_types.h"
#include "ragdoll/break_fixture.h"

namespace ragdoll_test {
namespace {

rf::Collision touchBy(rf::GameObject& other) {
  rf::Collision c;
  c.gameObject = &other;
  c.collider = other.getComponent<rf::Collider>();
  return c;
}

rf::vec3 at(const Figure& f, int muscle) { return f.body(muscle).transform().position(); }

std::vector<int> brokenLimbs(const Figure& f) {
  std::vector<int> out;
  for (int i = 0; i < f.puppet().muscleCount(); ++i)
    if (f.limb(i).hasHitGround) out.push_back(i);
  return out;
}

// The break fixture with the game's types registered (delayed calls and animation
// events find methods by name).
// The limbs a sweep can reach: the feet's colliders sit on children without the
// head-break component, so a sweep passes over them.
std::vector<int> sweepable(const Figure& f) {
  std::vector<int> out;
  for (int i = 0; i < f.puppet().muscleCount(); ++i)
    if (f.body(i).getComponent<rf::Collider>()) out.push_back(i);
  return out;
}

class HazardTest : public BreakTest {
 protected:
  HazardTest() { game::registerTypes(); }
};

class ShockTest : public HazardTest {
 protected:
  // A spark template kept inactive in the scene, as a level holds it.
  rf::GameObject* sparkTemplate() {
    auto* g = rf::GameObject::create("Spark");
    g->setActive(false);
    auto* p = g->addComponent<rf::ParticleSystem>();
    p->looping = false;
    p->playOnAwake = false;
    p->burstCount = 10;
    p->emissionRate = 0;
    return g;
  }
  static int copiesOf(const char* name) {
    int n = 0;
    rf::forEachObject([&](rf::GameObject* g) { n += g->name() == name && g->activeInHierarchy(); });
    return n;
  }
  SocketElectricZo* socket(rf::vec3 where, float closest = 1) {
    auto* g = rf::GameObject::create("Socket");
    g->transform().setPosition(where);
    auto* s = g->addComponent<SocketElectricZo>();
    s->closestDistance = closest;
    s->sparkTemplate = sparkTemplate();
    return s;
  }
};

TEST_F(ShockTest, TheFirstFigureTouchSpendsTheHazardEvenWhenNoLimbIsCloseEnough) {
  Figure f = makeFigure();
  engine.frame();
  // In front of the chest, 1.5 away from every limb: the sweep finds limbs, breaks none.
  auto* s = socket(at(f, rf::humanoid::Chest) + rf::vec3(0, 0, -1.5f));
  engine.frame();
  s->onCollisionEnter(touchBy(f.body(rf::humanoid::HandL)));
  engine.frame();
  EXPECT_TRUE(s->isElectricuted);
  EXPECT_TRUE(brokenLimbs(f).empty());
  EXPECT_EQ(takeWins(), 0);
  EXPECT_EQ(s->particleEffLimit, 1) << "the spark still shows, at the first limb found";
  EXPECT_EQ(copiesOf("Spark(Clone)"), 1);

  // Now a limb sits right on it: a spent hazard does nothing at all.
  s->transform().setPosition(at(f, rf::humanoid::Chest));
  s->closestDistance = 100;
  s->onCollisionEnter(touchBy(f.body(rf::humanoid::Chest)));
  s->onTriggerEnter(*f.body(rf::humanoid::Chest).getComponent<rf::Collider>());
  engine.frame();
  EXPECT_TRUE(brokenLimbs(f).empty());
  EXPECT_EQ(copiesOf("Spark(Clone)"), 1) << "no second spark";
  EXPECT_EQ(takeWins(), 0);
}

TEST_F(ShockTest, OnlyAFigureTouchDischarges) {
  Figure f = makeFigure();
  auto* s = socket(at(f, rf::humanoid::Chest), 100);
  rf::GameObject* wall = makeBox("wall", "Untagged", {20, 0, 0}, {1, 1, 1});
  engine.frame();
  s->onCollisionEnter(touchBy(*wall));
  s->onTriggerEnter(taggedCollider("breaker"));
  s->onCollisionEnter(rf::Collision{});  // a contact without an object
  EXPECT_FALSE(s->isElectricuted);
  s->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_TRUE(s->isElectricuted);
  EXPECT_EQ(brokenLimbs(f), sweepable(f)) << "every limb within closestDistance";
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "socket") << "the win says what broke the figure";
}

TEST_F(ShockTest, ASparkNeedsARealLimbAndEachCloseLimbBreaksOnItsOwn) {
  // Made before the figure, so the query meets them first: a ragdoll-tagged collider
  // without a head-break component, and an untagged one with it.
  rf::GameObject* fakeLimb = makeBox("fake limb", "ragdoll", {0, 1.2f, -0.4f}, {0.2f, 0.2f, 0.2f});
  rf::GameObject* prop = makeBox("prop", "Untagged", {0, 1.2f, -0.5f}, {0.2f, 0.2f, 0.2f});
  prop->addComponent<headCollisionBreak>();
  Figure f = makeFigure();
  engine.frame();
  // Close to the left hand and forearm only.
  const rf::vec3 hand = at(f, rf::humanoid::HandL);
  auto* s = socket(hand, 0.4f);
  s->forceMagnitude = 500;
  std::vector<int> inReach;
  for (int i = 0; i < f.puppet().muscleCount(); ++i)
    if (f.body(i).getComponent<rf::Collider>() && rf::math::distance(hand, at(f, i)) < 0.4f) inReach.push_back(i);
  ASSERT_GE(inReach.size(), 2u) << "the test wants several limbs in reach";
  s->electricute();

  EXPECT_EQ(brokenLimbs(f), inReach) << "each close limb by its own explode, no other";
  EXPECT_FALSE(prop->getComponent<headCollisionBreak>()->hasHitGround) << "not tagged: ignored";
  engine.frame();
  rf::GameObject* spark = nullptr;
  rf::forEachObject([&](rf::GameObject* g) {
    if (g->name() == "Spark(Clone)") spark = g;
  });
  ASSERT_TRUE(spark) << "the fake limb did not use up the one spark";
  EXPECT_NE(spark->transform().position(), fakeLimb->transform().position());
  EXPECT_EQ(spark->transform().rotation(), rf::quat(1, 0, 0, 0));
  EXPECT_TRUE(spark->getComponent<rf::ParticleSystem>()->isPlaying());
  for (int i : inReach) {
    const float speed = rf::math::magnitude(f.body(i).getComponent<rf::Rigidbody>()->velocity());
    if (i == rf::humanoid::HandL)
      EXPECT_LT(speed, 1.0f) << "the hand sits on the socket: no direction, no push";
    else
      EXPECT_GT(speed, 2.0f) << "muscle " << i << " thrown";
  }
}

TEST_F(ShockTest, TheTowerLightsItsOwnEffectOnce) {
  Figure f = makeFigure();
  auto* g = rf::GameObject::create("Tower");
  g->transform().setPosition(at(f, rf::humanoid::Head) + rf::vec3(0, 3, 0));
  auto* t = g->addComponent<TowerElectricZo>();
  auto* effect = rf::GameObject::create("Tower sparks");
  effect->setActive(false);
  t->electricParticles = effect;
  engine.frame();
  t->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_EQ(t->particleEffLimit, 1);
  EXPECT_TRUE(brokenLimbs(f).empty()) << "3 units above the head: out of reach";

  // Another tower right on the figure: its win is named for it.
  auto* near = rf::GameObject::create("Near tower");
  near->transform().setPosition(at(f, rf::humanoid::Chest));
  auto* t2 = near->addComponent<TowerElectricZo>();
  t2->closestDistance = 100;
  engine.frame();
  t2->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "tower");
}

// Both discharges share the rules for limbs a level has marked or another hazard broke.
TEST_F(ShockTest, MarkedLimbsAreSkippedAndBrokenLimbsBreakAgain) {
  struct Row {
    const char* what;
    std::function<void(Figure&, rf::vec3)> discharge;
  };
  const Row rows[] = {
      {"socket",
       [](Figure&, rf::vec3 centre) {
         auto* g = rf::GameObject::create("Socket");
         g->transform().setPosition(centre);
         auto* s = g->addComponent<SocketElectricZo>();
         s->closestDistance = 10;
         s->forceMagnitude = 500;
         s->electricute();
       }},
      {"toaster",
       [](Figure&, rf::vec3 centre) {
         auto* g = rf::GameObject::create("Toaster");
         g->transform().setPosition(centre);
         auto* t = g->addComponent<ToasterCookingZo>();
         t->forceMagnitude = 500;
         t->cookRagdoll();
       }},
  };
  float x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Figure f = makeFigure({x += 20, 0, 0});
    engine.frame();
    f.limb(rf::humanoid::HandR).isColorChanged = true;
    f.limb(rf::humanoid::CalfL).hasHitGround = true;  // broken by another hazard before
    const rf::vec3 centre = at(f, rf::humanoid::Pelvis) + rf::vec3(0, 0, -0.5f);
    r.discharge(f, centre);
    EXPECT_FALSE(f.limb(rf::humanoid::HandR).hasHitGround) << "a marked limb is not broken";
    EXPECT_EQ(brokenLimbs(f).size(), sweepable(f).size() - 1);
    engine.frame();
    auto speedOf = [&](int m) { return rf::math::magnitude(f.body(m).getComponent<rf::Rigidbody>()->velocity()); };
    EXPECT_GT(speedOf(rf::humanoid::CalfL), 2.0f) << "the broken calf is thrown again";
    EXPECT_LT(speedOf(rf::humanoid::HandR), speedOf(rf::humanoid::CalfL)) << "the marked hand is not pushed";
    takeWins();
  }
}

// --- the toaster's sequence --------------------------------------------------------------

constexpr const char* kToasterParams = R"(
controller: toasterParams
parameters:
  - { name: cookStart, type: trigger }
  - { name: jumpStart, type: trigger }
states:
  - { name: idle }
)";

class ToasterTest : public HazardTest {
 protected:
  ToasterCookingZo* toaster = nullptr;
  ToasterContact* slot = nullptr;
  rf::Animator* anim = nullptr;

  // A toaster with its slot on a child; its animator only keeps the triggers, so the
  // test plays the animation events itself.
  void makeToaster(rf::vec3 where) {
    auto* g = rf::GameObject::create("Toaster");
    g->transform().setPosition(where);
    anim = g->addComponent<rf::Animator>();
    std::vector<rf::FileError> errors;
    anim->setController(rf::parseAnimatorController(kToasterParams, "toasterParams.yaml", errors));
    toaster = g->addComponent<ToasterCookingZo>();
    auto* s = rf::GameObject::create("Slot", &g->transform());
    s->addComponent<rf::BoxCollider>()->setIsTrigger(true);
    slot = s->addComponent<ToasterContact>();
    slot->toaster = toaster;
  }
  // Triggers are consumed by transitions; this controller has none, so they stay set.
  bool triggered(const char* name) const { return anim->getBool(name); }
};

TEST_F(ToasterTest, TheSweepRunsSevenTenthsOfASecondAfterTheEntryWhereverTheFigureIsThen) {
  Figure f = makeFigure();
  makeToaster({5, 0, 0});
  engine.frame();
  EXPECT_EQ(toaster->toasterInContact.get(), slot) << "found on its child";
  EXPECT_EQ(toaster->toasterAnim.get(), anim);

  rf::Collider& visitor = taggedCollider("ragdoll");
  slot->onTriggerEnter(visitor);
  EXPECT_TRUE(slot->isEntered);
  EXPECT_TRUE(triggered("cookStart"));
  rf::destroy(visitor.gameObject());  // whatever entered has gone by the sweep
  engine.runFrames(41);               // 0.68 s
  EXPECT_FALSE(toaster->isdistroyed);
  EXPECT_TRUE(brokenLimbs(f).empty());
  engine.runFrames(2);
  EXPECT_TRUE(toaster->isdistroyed);
  EXPECT_EQ(brokenLimbs(f), sweepable(f)) << "5 away, well inside the default 100";
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "toaster");
}

TEST_F(ToasterTest, OnlyAFigureLimbStartsItAndASecondEntryBeforeThePopUpDoesNotRestartIt) {
  Figure f = makeFigure();
  makeToaster({0, 0, 3});
  engine.frame();
  slot->onTriggerEnter(taggedCollider("breaker"));
  EXPECT_FALSE(slot->isEntered);
  EXPECT_FALSE(triggered("cookStart"));

  slot->onTriggerEnter(taggedCollider("ragdoll"));
  engine.runFrames(20);
  toaster->CompleteCookAnimation();  // as if the clip had already reported
  anim->resetTrigger("cookStart");
  slot->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_TRUE(toaster->isCookAnimationComplete) << "a restart would have cleared it";
  EXPECT_FALSE(triggered("cookStart"));
  engine.runFrames(60);
  EXPECT_EQ(takeWins(), 1);
}

TEST_F(ToasterTest, ItPopsUpOnlyAfterTheAnimationReportsAndThenReArmsTheSlot) {
  Figure f = makeFigure();
  makeToaster({0, 0, 3});
  engine.frame();
  slot->onTriggerEnter(taggedCollider("ragdoll"));
  toaster->ProcessAfterAnimation();  // the cooking clip's first event
  engine.runFrames(300);             // 5 s: the animation never completes
  EXPECT_FALSE(triggered("jumpStart"));
  EXPECT_TRUE(slot->isEntered) << "never re-armed";

  toaster->CompleteCookAnimation();
  engine.frame();
  EXPECT_TRUE(triggered("jumpStart"));
  EXPECT_TRUE(slot->isEntered);
  engine.runFrames(11);  // 0.18 s more
  EXPECT_TRUE(slot->isEntered);
  engine.runFrames(2);
  EXPECT_FALSE(slot->isEntered);

  // Re-armed: a new entry cooks again, and the spent sweep breaks nothing new.
  takeWins();
  for (int i = 0; i < 16; ++i) f.limb(i).hasHitGround = false;
  slot->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_FALSE(toaster->isCookAnimationComplete);
  engine.runFrames(60);
  EXPECT_TRUE(brokenLimbs(f).empty());
  EXPECT_EQ(takeWins(), 0);
}

// The shipped controller: its clip's events drive the pop-up on their own.
TEST_F(ToasterTest, TheToasterAnimationCompletesThePopUpByItself) {
  Figure f = makeFigure();
  makeToaster({0, 0, 3});
  rf::GameObject* g = toaster->gameObject();
  rf::GameObject::create("Lever", &g->transform());
  rf::GameObject::create("Glow", &g->transform());
  std::vector<rf::FileError> errors;
  auto controller = rf::loadAnimatorController("toaster", errors);
  ASSERT_TRUE(controller) << rf::formatErrors(errors);
  anim->setController(controller);
  engine.frame();
  slot->onTriggerEnter(taggedCollider("ragdoll"));
  engine.runFrames(30);
  EXPECT_TRUE(anim->isInState("cooking"));
  EXPECT_FALSE(toaster->isCookAnimationComplete);
  engine.runFrames(60);  // past the 1.2 s clip
  EXPECT_TRUE(toaster->isCookAnimationComplete);
  EXPECT_TRUE(anim->isInState("popping"));
  engine.runFrames(15);
  EXPECT_FALSE(slot->isEntered) << "armed again after the pop-up";
  EXPECT_EQ(takeWins(), 1);
}

}  // namespace
}  // namespace ragdoll_test
