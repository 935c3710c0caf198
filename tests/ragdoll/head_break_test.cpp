/*
 * Checks how one limb breaks its whole figure: a contact or a direct explode call severs the limb,
 * frees the joints, turns the skin grey and asks for a win. Contacts are built by hand and passed
 * to onCollisionEnter, so no impact has to be simulated, and the outcome is read from the figure's
 * record, its puppet, its materials and takeWins. An engine frame usually runs before the break so
 * that the components can find their figure. takeWins clears what it counts, so its calls split a
 * test into stages. With two figures a separate watcher asks for the win instead.
 */
#include <set>

#include "break_fixture.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "hazards/getglass.h"
#include "hazards/stapler_anim.h"
#include "engine/puppet/muscle_relay.h"
#include "ragdoll/two_ragdoll_controller.h"

namespace ragdoll_test {
namespace {

// The direction (0.6, 0.8, 0) has length 1, so an impulse of 200.01 becomes about (120, 160, 0).
// No single component passes 200, and a threshold check must use the length to see it. other must
// not be null.
rf::Collision contactWith(rf::GameObject* other, float impulse) {
  rf::Collision c;
  c.gameObject = other;
  c.collider = other->getComponent<rf::Collider>();
  c.impulse = rf::vec3(0.6f, 0.8f, 0) * impulse;  // magnitude `impulse`, not along one axis
  return c;
}

// Collects names in a set, so a material shared by several renderers appears once. Inactive
// children are included, and a renderer without a material is skipped.
std::set<std::string> materialsOf(const Figure& f) {
  std::set<std::string> out;
  for (auto* r : f.h.root->getComponentsInChildren<rf::MeshRenderer>(true))
    if (r->sharedMaterial()) out.insert(r->sharedMaterial()->name);
  return out;
}

// Grey twins are recognised by ".broken" in their name, and a single part left in colour gives
// false. A figure without any material would count as grey, so a test should also see false before
// the break.
bool allGrey(const Figure& f) {
  for (const std::string& m : materialsOf(f))
    if (m.find(".broken") == std::string::npos) return false;
  return true;
}

// Each row hits the same limb of a new figure once and then checks that the win, the record, the
// limb, the puppet and the skin agree on whether it broke.
TEST_F(BreakTest, ContactBreaksByTheOtherObjectsTag) {
  struct Row {
    const char* what;
    const char* tag;
    float impulse;
    bool breaks;
    const char* kind = "";  // what the win line names, when it breaks
  };
  // The ground limit is strict: 200 holds and 200.01 breaks. Breaker and glass break even at zero
  // impulse, while the last two tags do nothing even at 5000.
  const Row rows[] = {
      {"ground at exactly the threshold", "ground", 200, false},
      {"ground just above the threshold", "ground", 200.01f, true, "ground"},
      {"ground far above", "ground", 5000, true, "ground"},
      {"a gentle ground touch", "ground", 3, false},
      {"a breaker however gently", "breaker", 0, true, "spikeBed"},
      {"a breaker hard", "breaker", 900, true, "spikeBed"},
      {"glass at any impulse", "glass", 0, true, "glass"},
      {"an untagged wall, hard", "Untagged", 5000, false},
      {"another figure's limb", "ragdoll", 5000, false},
  };
  float x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Figure f = makeFigure({x += 10, 0, 0});
    // The tagged part sits inside a prop, as a scene's spikes do.
    rf::GameObject* prop = rf::GameObject::create("Spike Bed(Clone)");
    // The part is called "other", so the kind "spikeBed" can't come from its own name. It matches
    // the parent prop's name without spaces and the clone suffix. Ground and glass rows have the
    // same parent and still report their own kind.
    rf::GameObject* other = makeBox("other", r.tag, {x + 5, 0, 0}, {1, 1, 1});
    other->transform().setParent(&prop->transform());
    engine.frame();  // first frame: the components find their figure
    f.limb(rf::humanoid::CalfL).onCollisionEnter(contactWith(other, r.impulse));
    EXPECT_EQ(takeWins(), r.breaks ? 1 : 0);
    // The kind is static and belongs to no single figure, so it is looked at just after a break
    // has set it.
    if (r.breaks) EXPECT_EQ(headCollisionBreak::breakKind(), r.kind);
    EXPECT_EQ(f.ref->isbreakerOnly, r.breaks);
    EXPECT_EQ(f.limb(rf::humanoid::CalfL).hasHitGround, r.breaks);
    EXPECT_EQ(f.puppet().isConnected(rf::humanoid::CalfL), !r.breaks);
    EXPECT_EQ(allGrey(f), r.breaks);
  }
}

// Being spent belongs to a limb, not to the figure: the calf ignores further contacts while the
// head can still break. Direct explode calls pass by that check altogether.
TEST_F(BreakTest, ASpentLimbIgnoresLaterContactsButExplodeStillRepeats) {
  Figure f = makeFigure();
  rf::GameObject* ground = makeBox("ground", "ground", {0, -0.5f, 0}, {20, 1, 20});
  engine.frame();
  headCollisionBreak& calf = f.limb(rf::humanoid::CalfR);
  calf.onCollisionEnter(contactWith(ground, 500));
  EXPECT_EQ(takeWins(), 1);

  f.puppet().pinPow = 4;  // would be set back to 8 by another break
  calf.onCollisionEnter(contactWith(ground, 5000));
  rf::GameObject* breaker = makeBox("breaker", "breaker", {3, 0, 0}, {1, 1, 1});
  calf.onCollisionEnter(contactWith(breaker, 1));
  EXPECT_EQ(takeWins(), 0) << "spent: no second contact break";
  EXPECT_EQ(f.puppet().pinPow, 4);

  // Another limb of the same figure is still armed.
  f.limb(rf::humanoid::Head).onCollisionEnter(contactWith(breaker, 1));
  EXPECT_EQ(takeWins(), 1);

  // explode has no guard: each call runs the sequence and asks to win again.
  calf.explode();
  calf.explode();
  // Both calls ran the sequence, but the first set the win latch. takeWins releases it again,
  // which is why the third call below counts as a new win.
  EXPECT_EQ(takeWins(), 1) << "latched by the game-state object within one look";
  calf.explode();
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(f.puppet().pinPow, 8);
}

// Follows a break through a direct call and then repeats it from another limb, to show that the
// second break works on the same joints as the first.
TEST_F(BreakTest, BreakSequenceSeversFreesTheJointsAndGreysTheFigure) {
  Figure f = makeFigure();
  engine.frame();
  // The starting values are asserted first, so that the values after the break are known to be its
  // effect.
  ASSERT_EQ(f.puppet().pinPow, 4);
  ASSERT_TRUE(f.puppet().fixTargetTransforms);
  ASSERT_FALSE(allGrey(f));
  headCollisionBreak& thigh = f.limb(rf::humanoid::ThighL);
  thigh.explode();

  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_TRUE(thigh.hasHitGround);
  EXPECT_EQ(f.puppet().pinPow, 8);
  EXPECT_FALSE(f.puppet().fixTargetTransforms);
  // Of the 16 muscles the pelvis is the root and has no joint, which leaves 15.
  auto joints = f.puppet().gameObject()->getComponentsInChildren<rf::ConfigurableJoint>();
  ASSERT_EQ(thigh.limbJoints.size(), joints.size());
  EXPECT_EQ(joints.size(), 15u);
  for (auto* j : joints) {
    EXPECT_EQ(j->xMotion(), rf::JointMotion::Free) << j->gameObject()->name();
    EXPECT_EQ(j->yMotion(), rf::JointMotion::Free);
    EXPECT_EQ(j->zMotion(), rf::JointMotion::Free);
  }
  EXPECT_TRUE(allGrey(f)) << "every material of the skin swapped for its grey twin";
  EXPECT_EQ(takeWins(), 1);

  // A second limb breaking (as in the same impact) takes the figure's joints from the
  // first break's gathering: the same joints, still free.
  headCollisionBreak& calf = f.limb(rf::humanoid::CalfR);
  calf.explode();
  // An assert and not an expect, because the loop below indexes limbJoints by the size of joints.
  ASSERT_EQ(calf.limbJoints.size(), joints.size());
  for (size_t i = 0; i < joints.size(); ++i) EXPECT_EQ(calf.limbJoints[i].get(), joints[i]);
  for (auto* j : joints) EXPECT_EQ(j->xMotion(), rf::JointMotion::Free) << j->gameObject()->name();
}

// Tells apart two results of a break: which muscles count as disconnected, and which joints are
// really switched off. A disconnected muscle whose joint is still on keeps hanging on its parent,
// so the severed part falls as one piece.
TEST_F(BreakTest, DisconnectRulesOfTheArmChains) {
  using namespace rf::humanoid;
  struct Row {
    int limb;
    std::set<int> disconnected;
    std::set<int> jointsCut;  // joints switched off (to the parent muscle)
  };
  // The arms differ on purpose in this table. A broken left upper arm comes apart into three
  // pieces with three joints cut, while the right one loses the same three muscles but a single
  // joint. A forearm on either side also drops its hand.
  const Row rows[] = {
      {UpperArmL, {UpperArmL, ForeArmL, HandL}, {UpperArmL, ForeArmL, HandL}},  // 10 exploded, 11 severed
      {ForeArmL, {ForeArmL, HandL}, {ForeArmL, HandL}},
      {ForeArmR, {ForeArmR, HandR}, {ForeArmR, HandR}},
      {UpperArmR, {UpperArmR, ForeArmR, HandR}, {UpperArmR}},  // no extra rule: one loose piece
      {HandL, {HandL}, {HandL}},
      {ThighL, {ThighL, CalfL, FootL}, {ThighL}},
      {Spine, {Spine, Chest, UpperArmL, ForeArmL, HandL, UpperArmR, ForeArmR, HandR, Head}, {Spine}},
      {Head, {Head}, {Head}},
      {Pelvis,
       {Pelvis, ThighL, CalfL, FootL, ThighR, CalfR, FootR, Spine, Chest, UpperArmL, ForeArmL, HandL,
        UpperArmR, ForeArmR, HandR, Head},
       {}},  // the root has no joint of its own
  };
  float x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("limb ") + rf::humanoid::bones()[static_cast<size_t>(r.limb)].name);
    // A new figure for each row, so that cuts from earlier rows can't show up in this one.
    Figure f = makeFigure({x += 10, 0, 0});
    engine.frame();
    f.limb(r.limb).explode();
    // Goes over every muscle and not just the listed ones, so that a cut too many fails as well as
    // a missing one.
    for (int i = 0; i < kMuscleCount; ++i) {
      EXPECT_EQ(f.puppet().isConnected(i), !r.disconnected.count(i)) << "muscle " << i;
      // The pelvis has no joint, so its pointer is null and the check is skipped.
      if (rf::ConfigurableJoint* j = f.puppet().muscle(i).joint.get())
        EXPECT_EQ(j->enabled(), !r.jointsCut.count(i)) << "joint of muscle " << i;
    }
  }
}

// Covers breaks in which the limb's set-up is incomplete. The first figure explodes with no frame
// run since it was made, so the sequence has to find what it needs by itself.
TEST_F(BreakTest, HazardsMayBreakALimbBeforeItsFirstFrameOrWithoutItsRelay) {
  Figure f = makeFigure();
  f.limb(rf::humanoid::Head).explode();  // same frame the figure appeared
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_FALSE(f.puppet().isConnected(rf::humanoid::Head));
  EXPECT_EQ(takeWins(), 1);

  Figure g = makeFigure({5, 0, 0}, 1, 0, "second");
  // The relay goes before the first frame, so the limb never gets to learn its muscle index from
  // it.
  rf::destroyImmediate(g.body(rf::humanoid::CalfR).getComponent<rf::MuscleRelay>());
  engine.frame();
  g.limb(rf::humanoid::CalfR).explode();
  // 16 is the full number of muscles, so nothing at all was cut.
  EXPECT_EQ(connectedCount(g), 16) << "no muscle index: nothing of its own to sever";
  EXPECT_TRUE(allGrey(g)) << "the rest of the break still happens";
  EXPECT_EQ(g.puppet().pinPow, 8);
  EXPECT_EQ(takeWins(), 1);

  // A trigger tagged "stapler" without its holder (or with an empty one) is harmless.
  rf::GameObject* bare = makeBox("stapler", "stapler", {9, 0, 0}, {1, 1, 1});
  // There is nothing to expect here: the calls pass if they return without a crash, first with no
  // holder and then with one whose stapler is unset.
  g.limb(rf::humanoid::HandL).onTriggerEnter(*bare->getComponent<rf::Collider>());
  bare->addComponent<staplerAnim>();
  g.limb(rf::humanoid::HandL).onTriggerEnter(*bare->getComponent<rf::Collider>());
}

// Touching one pane must release the whole set, and list entries that can't be released must not
// stop the others.
TEST_F(BreakTest, GlassDropsEveryPaneOfItsSetAndBreaks) {
  Figure f = makeFigure();
  auto* set = rf::GameObject::create("Glass Set");
  auto* group = set->addComponent<getglass>();
  std::vector<rf::Rigidbody*> panes;
  for (int i = 0; i < 3; ++i) {
    rf::GameObject* pane = makeBox("pane", "glass", {4.0f + i, 2, 0}, {1, 2, 0.05f}, true);
    pane->transform().setParent(&set->transform());
    // Kinematic panes hang in place; the break has to clear this flag for them to fall.
    pane->getComponent<rf::Rigidbody>()->setIsKinematic(true);
    panes.push_back(pane->getComponent<rf::Rigidbody>());
    group->glasses.emplace_back(pane);
  }
  group->glasses.emplace_back(rf::GameObject::create("pane without a body"));  // skipped
  group->glasses.emplace_back(nullptr);
  rf::GameObject* loose = makeBox("loose pane", "glass", {-4, 2, 0}, {1, 2, 0.05f});  // in no set
  engine.frame();

  // Hits the middle pane with zero impulse, so the release of the other two can't come from the
  // contact itself.
  f.limb(rf::humanoid::HandR).onCollisionEnter(contactWith(panes[1]->gameObject(), 0));
  EXPECT_EQ(takeWins(), 1);
  for (auto* p : panes) EXPECT_FALSE(p->isKinematic());
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_FALSE(f.puppet().isConnected(rf::humanoid::HandR));

  Figure g = makeFigure({3, 0, 0}, 1, 0, "second");
  engine.frame();
  g.limb(rf::humanoid::Head).onCollisionEnter(contactWith(loose, 0));
  EXPECT_EQ(takeWins(), 1) << "a pane outside any set still breaks the figure";
}

TEST_F(BreakTest, GreyMaterialSlotsFollowTheSkinsMaterialsInOrder) {
  rf::MaterialLibrary::add("greyA", rf::Material{});
  rf::MaterialLibrary::add("greyB", rf::Material{});
  Figure f = makeFigure();
  engine.frame();
  // Slots are the skin's distinct materials in renderer order; with two grey entries the
  // first slot takes greyA and every later one greyB.
  const auto renderers = f.h.root->getComponentsInChildren<rf::MeshRenderer>(true);
  // before keeps one name per renderer, and slots keeps each name once in the order first seen.
  // Materials A, B, A, C give the slots A, B, C, of which A turns into greyA and both B and C into
  // greyB.
  std::vector<std::string> before, slots;
  for (auto* r : renderers) {
    before.push_back(r->sharedMaterial()->name);
    if (std::find(slots.begin(), slots.end(), before.back()) == slots.end()) slots.push_back(before.back());
  }
  // Three slots are needed so that at least one lies beyond the two grey entries and has to reuse
  // the last.
  ASSERT_GE(slots.size(), 3u);
  headCollisionBreak& head = f.limb(rf::humanoid::Head);
  head.greyMaterial = {{"greyA"}, {"greyB"}};
  head.explode();
  for (size_t i = 0; i < renderers.size(); ++i)
    EXPECT_EQ(renderers[i]->sharedMaterial()->name, before[i] == slots[0] ? "greyA" : "greyB") << i;

  // explode can be repeated, so the same limb runs again on a skin that is already greyA and
  // greyB. Those are the colours an unknown name must leave alone.
  head.greyMaterial = {{"no such material"}};
  head.explode();
  EXPECT_EQ(materialsOf(f), (std::set<std::string>{"greyA", "greyB"})) << "an unknown name keeps the colour";
}

TEST_F(BreakTest, AStaplerTriggerClosesTheStapler) {
  Figure f = makeFigure();
  rf::GameObject* trigger = makeBox("stapler trigger", "stapler", {3, 1, 0}, {1, 1, 1});
  trigger->getComponent<rf::BoxCollider>()->setIsTrigger(true);
  auto* holder = trigger->addComponent<staplerAnim>();
  auto* stapler = rf::GameObject::create("Stapler");
  holder->stap = stapler->addComponent<rf::Animator>();
  // Switched off first, so that finding it enabled later proves that the trigger started it.
  holder->stap->setEnabled(false);
  // Tagged as a breaker, yet entering it as a trigger neither starts the stapler nor breaks the
  // figure: that tag counts for contacts.
  rf::GameObject* other = makeBox("other trigger", "breaker", {-3, 1, 0}, {1, 1, 1});
  engine.frame();

  f.limb(rf::humanoid::HandL).onTriggerEnter(*other->getComponent<rf::Collider>());
  EXPECT_FALSE(holder->stap->enabled());
  f.limb(rf::humanoid::HandL).onTriggerEnter(*trigger->getComponent<rf::Collider>());
  EXPECT_TRUE(holder->stap->enabled());
  EXPECT_FALSE(f.ref->isbreakerOnly) << "the stapler itself breaks nothing";
  EXPECT_EQ(takeWins(), 0);
}

// Both records say that the level has two figures, so breaking a limb does not ask for a win by
// itself. The watcher does so once both records are marked broken.
TEST_F(BreakTest, TwoFigureLevelWinsOnceWhenBothAreBroken) {
  Figure a = makeFigure({-1, 0, 0}, 2, 1, "first");
  Figure b = makeFigure({1, 0, 0}, 2, 2, "second");
  auto* watcher = rf::GameObject::create("Win Watcher")->addComponent<twoRagdollController>();
  watcher->ragdollref1 = a.ref;
  watcher->ragdollref2 = b.ref;
  rf::GameObject* breaker = makeBox("breaker", "breaker", {5, 0, 0}, {1, 1, 1});
  engine.runFrames(3);

  // Breaks the first figure in both ways, by call and by contact, since neither may win alone.
  a.limb(rf::humanoid::Head).explode();
  a.limb(rf::humanoid::CalfL).onCollisionEnter(contactWith(breaker, 1));
  engine.runFrames(30);
  EXPECT_EQ(takeWins(), 0) << "one broken figure of two does not win";
  EXPECT_TRUE(a.ref->isbreakerOnly);
  EXPECT_FALSE(watcher->callOnlyOne);

  b.limb(rf::humanoid::ForeArmR).explode();
  EXPECT_EQ(takeWins(), 0) << "explode leaves the two-figure win to the watcher";
  engine.frame();
  EXPECT_EQ(takeWins(), 1) << "the watcher wins on its next frame";
  // This latch is what keeps the wins at zero below. takeWins has already re-armed the game-state
  // object, so a second request from the watcher would be counted.
  EXPECT_TRUE(watcher->callOnlyOne);

  b.limb(rf::humanoid::Head).explode();
  a.limb(rf::humanoid::ThighR).onCollisionEnter(contactWith(breaker, 1));
  engine.runFrames(30);
  EXPECT_EQ(takeWins(), 0) << "further breaks change nothing";
}

// First the second record is missing, then the game-state object. In the second stage both figures
// are broken, so the missing object is the one thing that holds the win back.
TEST_F(BreakTest, TwoFigureWatcherWithoutItsRecordsOrGameStateDoesNothing) {
  Figure a = makeFigure({-1, 0, 0}, 2, 1, "first");
  auto* watcher = rf::GameObject::create("Win Watcher")->addComponent<twoRagdollController>();
  watcher->ragdollref1 = a.ref;  // the second record is missing
  a.limb(rf::humanoid::Head).explode();
  engine.runFrames(3);
  EXPECT_EQ(takeWins(), 0);

  Figure b = makeFigure({1, 0, 0}, 2, 2, "second");
  watcher->ragdollref2 = b.ref;
  b.limb(rf::humanoid::Head).explode();
  // gm is a plain pointer and dangles from here on. takeWins writes through it, so the rest of the
  // test looks at the watcher instead.
  rf::destroyImmediate(gm->gameObject());
  engine.runFrames(3);
  EXPECT_FALSE(watcher->callOnlyOne) << "no game-state object: nothing to call, nothing latched";
}

}  // namespace
}  // namespace ragdoll_test
