/*
 * Checks the cutting and gripping hazards part by part: the saw, the bear trap built from two
 * saws, the stapler, the blade's sound and the hammer. Most tests build a small scene, run one
 * frame so the components can start, and then pass a contact straight to the handler, which leaves
 * timing and geometry out of the result. One saw test uses real physics instead, to show that an
 * actual strike reaches the same handler. Results are read from the limb's broken state, from the
 * wins counted since the last takeWins call, or from animator states after a stretch of simulated
 * time.
 */
#include "engine/anim/animator.h"
#include "hazard_fixture.h"
#include "hazards/saws.h"

namespace hazard_test {
namespace {

saw* makeSaw(rf::vec3 at, rf::Transform* parent = nullptr) {
  auto* g = rf::GameObject::create("saw", parent);
  // Set after parenting, as a world position. The trap that uses a parent stands at the origin, so
  // its jaws are also offset by these amounts from it.
  g->transform().setPosition(at);
  return g->addComponent<saw>();
}

// What one contact with a saw at the origin does; limbs lie on +x.
TEST_F(HazardTest, ASawCutsAndPushesOnlyArmedContactsOfBreakableLimbs) {
  struct Row {
    const char* what;
    const char* tag;
    bool withBreak;
    float distance;
    bool isActive, isexploded;
    bool cut;
  };
  // The first row is the plain case, and the others change one thing each, so a failing row points
  // to the condition that was lost.
  const Row rows[] = {
      {"a limb", "ragdoll", true, 0.5f, true, false, true},
      {"a limb on the centre: cut, not pushed", "ragdoll", true, 0, true, false, true},
      {"a limb without a head-break component", "ragdoll", false, 0.5f, true, false, false},
      {"a body that is not a limb", "Untagged", true, 0.5f, true, false, false},
      {"an inactive saw", "ragdoll", true, 0.5f, false, false, false},
      {"a blade set never to cut", "ragdoll", true, 0.5f, true, true, false},
  };
  float z = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row gets its own stretch of z, so saws and limbs left by earlier rows cannot touch this
    // one.
    z += 10;
    saw* s = makeSaw({0, 0, z});
    s->isActive = r.isActive;
    s->isexploded = r.isexploded;
    Limb l = makeLimb({r.distance, 0, z}, r.tag, r.withBreak);
    engine.frame();
    s->onCollisionEnter(touchBy(l));
    EXPECT_EQ(l.broken(), r.cut);
    // The push is a force, so it shows up as velocity only after a physics step.
    stepOnce();
    // At distance 0 there is no direction from the saw to the limb, so the cut still happens but
    // the push has nowhere to point.
    const bool pushed = r.cut && r.distance > 0;
    // An acceleration of 100 over one step of 0.02 s gives a speed of 2 along +x. Gravity acts on
    // y and does not disturb the figure.
    EXPECT_NEAR(l.velocity().x, pushed ? 100 * 0.02f : 0, 1e-3) << "100 per unit of mass, for one step";
  }
}

TEST_F(HazardTest, EveryContactCutsAgain) {
  rf::GameObject* record = makeRecord();
  saw* s = makeSaw({0, 0, 0});
  // The limb belongs to the record, which is how its cut can be counted as a win.
  Limb l = makeLimb({0.5f, 0, 0}, "ragdoll", true, record);
  engine.frame();
  for (int i = 0; i < 2; ++i) {
    s->onCollisionEnter(touchBy(l));
    EXPECT_EQ(takeWins(), 1) << "no latch: contact " << i;
  }
  EXPECT_EQ(gm->wonBy, "saw");
}

TEST_F(HazardTest, ACutInATwoFigureLevelMarksTheFigureButDoesNotWin) {
  // With two figures in the level one cut is not enough: the figure is marked, and no win is
  // reported.
  rf::GameObject* record = makeRecord(2);
  saw* s = makeSaw({0, 0, 0});
  Limb l = makeLimb({0.5f, 0, 0}, "ragdoll", true, record);
  engine.frame();
  s->onCollisionEnter(touchBy(l));
  EXPECT_TRUE(record->getComponent<RagdollRef>()->isbreakerOnly);
  EXPECT_EQ(takeWins(), 0);
}

TEST_F(HazardTest, ASawCutsWhenALimbReallyStrikesIt) {
  saw* s = makeSaw({0, 1, 0});
  s->gameObject()->addComponent<rf::BoxCollider>()->setSize({1, 0.2f, 1});
  Limb l = makeLimb({0, 1.6f, 0});
  // The blade's top is at y = 1.1 and the limb starts at 1.6, so at 5 units a second it lands
  // within 0.1 s. It comes from straight above, so the push away from the saw's centre points up.
  l.rb->setVelocity({0, -5, 0});
  runSeconds(0.5f);
  EXPECT_TRUE(l.broken());
  EXPECT_GT(l.velocity().y, 0) << "thrown back off the blade";
}

class TrapTest : public HazardTest {
 protected:
  TrapBearZo* trap = nullptr;
  saw *left = nullptr, *right = nullptr;
  TrapTest() {
    auto* g = rf::GameObject::create("trap");
    // The trap is put together while inactive, so it starts up only once its animator has a
    // controller and both jaws are in place.
    g->setActive(false);
    auto* a = g->addComponent<rf::Animator>();
    a->controller.name = "bearTrap";
    trap = g->addComponent<TrapBearZo>();
    left = makeSaw({-0.3f, 0, 0}, &g->transform());
    left->gameObject()->setName("Left Jaw");
    right = makeSaw({0.3f, 0, 0}, &g->transform());
    right->gameObject()->setName("Right Jaw");
    g->setActive(true);
  }
};

TEST_F(TrapTest, ItsSawsCutOnlyAfterAFigureEnteredItsVolume) {
  Limb l = makeLimb({0, 0.5f, 0});
  Limb stone = makeLimb({0, 2, 0}, "Untagged");
  engine.frame();
  // The saws above cut without being armed first, so it is the trap that has switched these two
  // off during its first frame.
  EXPECT_FALSE(left->isActive);
  EXPECT_FALSE(right->isActive);
  left->onCollisionEnter(touchBy(l));
  EXPECT_FALSE(l.broken()) << "disarmed";

  trap->onTriggerEnter(*stone.col);
  EXPECT_FALSE(left->isActive) << "only a figure's limb springs it";
  // One limb entering arms both jaws, although neither of them was touched.
  trap->onTriggerEnter(*l.col);
  EXPECT_TRUE(left->isActive);
  EXPECT_TRUE(right->isActive);
  // Gives the animator time to run through the snap and settle in its closed state.
  runSeconds(0.3f);
  EXPECT_TRUE(trap->anim->isInState("closed"));
  right->onCollisionEnter(touchBy(l));
  EXPECT_TRUE(l.broken());
}

class StaplerTest : public HazardTest {
 protected:
  stapler* st = nullptr;
  rf::GameObject* second = nullptr;
  StaplerTest() {
    // Inactive until its animator and second stone are assigned, so it does not start half built.
    auto* g = rf::GameObject::create("stapler");
    g->setActive(false);
    rf::GameObject::create("Arm", &g->transform());
    auto* a = g->addComponent<rf::Animator>();
    a->controller.name = "stapler";
    st = g->addComponent<stapler>();
    st->anim = a;
    second = rf::GameObject::create("second stone");
    // The caught object is later moved to exactly this position.
    second->transform().setPosition({4, 2, 0});
    st->secStone = second;
    g->setActive(true);
  }
};

TEST_F(StaplerTest, ItCatchesTheFirstBreakerOnlyAndMovesItHalfASecondLater) {
  auto* first = makeBox("first", "breaker", {0, 1, 0}, {0.2f, 0.2f, 0.2f}, true);
  auto* other = makeBox("other", "breaker", {1, 1, 0}, {0.2f, 0.2f, 0.2f}, true);
  auto* stone = makeBox("stone", "Untagged", {-1, 1, 0}, {0.2f, 0.2f, 0.2f}, true);
  // Kinematic boxes do not fall, which is what allows the exact position comparisons at the end.
  for (auto* g : {first, other, stone}) g->getComponent<rf::Rigidbody>()->setIsKinematic(true);
  engine.frame();
  st->onCollisionEnter(touchBy(stone));
  EXPECT_FALSE(st->closeonce);
  st->onCollisionEnter(touchBy(first));
  EXPECT_TRUE(st->closeonce);
  st->onCollisionEnter(touchBy(other));
  // While closeonce is set the stapler keeps its first catch, so the later contact must not
  // replace col.
  EXPECT_EQ(st->col.get(), first) << "a second breaker in a closed stapler is not caught";
  runSeconds(0.2f);
  EXPECT_TRUE(st->anim->isInState("closing"));
  // 0.2 + 0.35 = 0.55 s, just past the half second after which the catch is moved and closeonce is
  // cleared.
  runSeconds(0.35f);
  EXPECT_FALSE(st->closeonce);
  EXPECT_EQ(first->transform().position(), rf::vec3(4, 2, 0));
  EXPECT_EQ(other->transform().position(), rf::vec3(1, 1, 0));
  EXPECT_TRUE(st->anim->isInState("opening"));
}

TEST_F(HazardTest, TheBladeSoundComesOnAtTheFirstFrameAfterThePickerEnablesIt) {
  auto* blade = rf::GameObject::create("blade");
  auto* sound = rf::GameObject::create("sound", &blade->transform());
  sound->setActive(false);
  auto* b = blade->addComponent<bladeonsound>();
  b->sounds = sound;
  b->setEnabled(false);
  // Frames pass while the script is disabled, to show that time alone does not bring the sound on.
  runSeconds(0.5f);
  EXPECT_FALSE(sound->activeSelf());
  b->setEnabled(true);
  engine.frame();
  EXPECT_TRUE(sound->activeSelf());
}

TEST_F(HazardTest, AHammerStrikeStartsTheHammersAndTheGlovesAnimators) {
  auto* prop = rf::GameObject::create("prop");
  auto* h = prop->addComponent<hammerhiton>();
  auto* glove = rf::GameObject::create("glove");
  auto* gloveAnim = glove->addComponent<rf::Animator>();
  gloveAnim->setEnabled(false);
  h->glove = glove;
  // The tag "hammar", spelled just so, is what the handler looks for; the object's name plays no
  // part.
  auto* hammer = makeBox("hammer", "hammar", {0, 2, 0}, {0.2f, 0.2f, 0.2f});
  auto* hammerAnim = hammer->addComponent<rf::Animator>();
  hammerAnim->setEnabled(false);
  auto* stick = makeBox("stick", "Untagged", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  // The stick has an animator of its own, so it is left alone because of its tag and not for want
  // of something to start.
  stick->addComponent<rf::Animator>()->setEnabled(false);
  engine.frame();
  h->onCollisionEnter(touchBy(stick));
  EXPECT_FALSE(gloveAnim->enabled());
  EXPECT_FALSE(stick->getComponent<rf::Animator>()->enabled());
  h->onCollisionEnter(touchBy(hammer));
  EXPECT_TRUE(hammerAnim->enabled());
  EXPECT_TRUE(gloveAnim->enabled());
}

}  // namespace
}  // namespace hazard_test
