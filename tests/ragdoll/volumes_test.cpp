/*
 * Checks the volumes and props that react when something enters, leaves or hits them. The first
 * tests hand tagged colliders straight to the trigger callbacks, so no physics contact is
 * involved; the later ones drop figures and boxes and let the engine make the contacts. Tests that
 * call a volume directly run a frame first, so that it has gathered the figure's limbs and, for a
 * tint, reset its material. Results are read from the break flag, the muscle connections and
 * takeWins, which counts the wins since it was last asked.
 */
#include "break_fixture.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"
#include "ragdoll/break_ragdoll.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"
#include "ragdoll/enable_body.h"
#include "ragdoll/enemytag.h"
#include "ragdoll/ignor_collisions.h"
#include "ragdoll/trigger_exitt.h"

namespace ragdoll_test {
namespace {

// A tagged collider on its own object, to hand to trigger callbacks.
rf::Collider& taggedCollider(const char* tag) {
  auto* g = rf::GameObject::create(std::string("collider ") + tag);
  g->setTag(tag);
  // Far from the figures near the origin, so the collider meets nothing and the direct call is
  // what starts a reaction.
  g->transform().setPosition({50, 50, 50});
  return *g->addComponent<rf::SphereCollider>();
}

std::shared_ptr<rf::Material> skinMaterial(const char* name) {
  rf::Material m;
  m.name = name;
  m.color = {0.2f, 0.3f, 0.4f, 1};  // not white: the volume resets it on its first frame
  // The returned pointer shares the library's material, so a test sees the colour changes that a
  // volume makes after looking the material up by name.
  return rf::MaterialLibrary::add(name, m);
}

template <class Volume>
Volume* makeVolume(const Figure& f, const char* material, bool armed) {
  auto* v = rf::GameObject::create("volume")->addComponent<Volume>();
  v->puppet = f.h.puppet;
  v->material.name = material;
  v->destroy = armed;
  return v;
}

TEST_F(BreakTest, TintVolumeTurnsTheSkinRedOverTwoSecondsThenBreaks) {
  Figure f = makeFigure();
  auto skin = skinMaterial("skin.tint");
  auto* v = makeVolume<BreakRagdollmakereddZo>(f, "skin.tint", true);
  engine.frame();
  ASSERT_EQ(v->headCollisionBreak.size(), 16u);
  EXPECT_EQ(skin->color, rf::Color(1, 1, 1, 1)) << "reset to initialColor on the first frame";

  v->onTriggerEnter(taggedCollider("fireRagdoll"));
  EXPECT_TRUE(v->isChanging);
  engine.runFrames(60);  // 1 s
  // Red is 1 in both white and the target colour, so green and blue carry the tint: half of the
  // two seconds takes them from 1 to 0.5.
  EXPECT_NEAR(skin->color.x, 1, 1e-5f);
  EXPECT_NEAR(skin->color.y, 0.5f, 0.02f) << "half way";
  EXPECT_NEAR(skin->color.z, 0.5f, 0.02f);
  EXPECT_FALSE(f.ref->isbreakerOnly);

  // If this entry restarted the tint, the break would come near frame 180. It is expected between
  // frames 118 and 122, so the checks below also prove that the entry was ignored.
  v->onTriggerEnter(taggedCollider("ragdoll"));  // during a tint: ignored
  engine.runFrames(58);
  EXPECT_FALSE(f.ref->isbreakerOnly) << "not before the two seconds are up";
  EXPECT_EQ(takeWins(), 0);
  engine.runFrames(4);
  EXPECT_EQ(skin->color, rf::Color(1, 0, 0, 1)) << "exactly the target colour at the end";
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_FALSE(v->isChanging);
  EXPECT_EQ(takeWins(), 1) << "one win however many limbs broke";
  EXPECT_EQ(headCollisionBreak::breakKind(), "volume") << "named by its prop, not its type";
  for (int i = 0; i < f.puppet().muscleCount(); ++i) EXPECT_FALSE(f.puppet().isConnected(i));

  // A later entry tints again from white and breaks the figure again.
  v->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_EQ(skin->color, rf::Color(1, 1, 1, 1));
  engine.runFrames(125);
  EXPECT_EQ(skin->color, rf::Color(1, 0, 0, 1));
  EXPECT_EQ(takeWins(), 1);
}

TEST_F(BreakTest, TheSharedSkinGetsItsOwnColourBackWhenTheLevelGoes) {
  Figure f = makeFigure();
  auto skin = skinMaterial("skin.leak");
  auto* v = makeVolume<BreakRagdollmakereddZo>(f, "skin.leak", true);
  engine.frame();
  v->StartColorChange();
  engine.runFrames(60);
  // Guards the final check: without it, a volume that never touched the material would pass too.
  ASSERT_NE(skin->color, rf::Color(0.2f, 0.3f, 0.4f, 1));
  rf::destroy(v->gameObject());  // as unloading the level does
  engine.frame();
  EXPECT_EQ(skin->color, rf::Color(0.2f, 0.3f, 0.4f, 1)) << "not red in the next level";
}

TEST_F(BreakTest, TintVolumesReactOnlyWhileArmedAndOnlyToFigureTags) {
  Figure f = makeFigure();
  auto skin = skinMaterial("skin.idle");
  auto* enter = makeVolume<BreakRagdollmakereddZo>(f, "skin.idle", false);
  auto* exit = makeVolume<triggerExitt>(f, "skin.idle", false);
  engine.frame();

  enter->onTriggerEnter(taggedCollider("ragdoll"));
  exit->onTriggerExit(taggedCollider("ragdoll"));
  EXPECT_FALSE(enter->isChanging || exit->isChanging) << "destroy clear";

  enter->destroy = exit->destroy = true;
  enter->onTriggerEnter(taggedCollider("breaker"));
  exit->onTriggerExit(taggedCollider("fireRagdoll"));  // the exit volume knows only "ragdoll"
  exit->onTriggerEnter(taggedCollider("ragdoll"));     // and only leaving
  enter->onTriggerExit(taggedCollider("ragdoll"));     // the entry volume only entering
  // 150 frames outlast the two-second tint, so one started by mistake would have ended in a break
  // by now.
  engine.runFrames(150);
  EXPECT_FALSE(enter->isChanging || exit->isChanging);
  EXPECT_EQ(skin->color, rf::Color(1, 1, 1, 1)) << "no colour";
  EXPECT_FALSE(f.ref->isbreakerOnly) << "no break";

  exit->onTriggerExit(taggedCollider("ragdoll"));
  EXPECT_TRUE(exit->isChanging);
  engine.runFrames(125);
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_EQ(takeWins(), 1);
}

TEST_F(BreakTest, TintRunsOnScaledTime) {
  Figure f = makeFigure();
  auto skin = skinMaterial("skin.slow");
  auto* v = makeVolume<BreakRagdollmakereddZo>(f, "skin.slow", true);
  v->duration = 1;
  engine.frame();
  v->StartColorChange();
  // 120 frozen frames are twice this tint's one second, and afterwards 62 running ones are enough.
  // The time scale is a global setting, so it has to go back to 1 before the test ends.
  rf::Time::setTimeScale(0);
  engine.runFrames(120);
  EXPECT_FALSE(f.ref->isbreakerOnly) << "frozen time, frozen tint";
  rf::Time::setTimeScale(1);
  engine.runFrames(62);
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_EQ(skin->color, rf::Color(1, 0, 0, 1));
}

TEST_F(BreakTest, BreakRagdollVolumeBreaksOnAFigureLimbOnly) {
  Figure f = makeFigure();
  auto* v = rf::GameObject::create("volume")->addComponent<BreakRagdoll>();
  v->puppet = f.h.puppet;
  engine.frame();
  ASSERT_EQ(v->headCollisionBreak.size(), 16u);
  // No frame runs between these calls and the checks, so this volume breaks the figure at once.
  // Unlike the tint volume on entry, it ignores "fireRagdoll".
  v->onTriggerEnter(taggedCollider("breaker"));
  v->onTriggerEnter(taggedCollider("fireRagdoll"));
  EXPECT_FALSE(f.ref->isbreakerOnly);
  EXPECT_EQ(takeWins(), 0);
  v->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_EQ(connectedCount(f), 0);
  EXPECT_EQ(takeWins(), 1);
}

// The same reactions through the physics engine: real contacts, real trigger overlaps.

TEST_F(BreakTest, AFigureFallingIntoABreakVolumeBreaksAndWins) {
  Figure f = makeFigure({0, 4, 0});
  f.puppet().pinWeight = 0;  // limp: it falls
  rf::GameObject* zone = makeBox("zone", "Untagged", {0, 0.5f, 0}, {4, 1, 4});
  // As a trigger the box reports overlaps without holding the figure up; the floor, with its top
  // at y = 0, is what stops the fall.
  zone->getComponent<rf::BoxCollider>()->setIsTrigger(true);
  zone->addComponent<BreakRagdoll>()->puppet = f.h.puppet;
  makeBox("floor", "Untagged", {0, -0.5f, 0}, {10, 1, 10});
  // Half a second of free fall covers about 1.2 m, which is not enough to bring a figure started
  // at 4 down to the zone's top at y = 1.
  engine.runFrames(30);
  EXPECT_FALSE(f.ref->isbreakerOnly) << "still falling";
  engine.runFrames(90);
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_EQ(takeWins(), 1);
}

TEST_F(BreakTest, LandingOnTheGroundBreaksOnlyAboveTheThreshold) {
  struct Row {
    const char* what;
    float height;
    float threshold;
    bool breaks;
  };
  // A limb's landing carries the whole ~5 kg figure's momentum, whichever limb lands
  // first: about 50 N*s from 6 m, 25 from 1.5 m, 11 from a step down.
  const Row rows[] = {
      {"a step down with the default threshold", 0.3f, 200, false},
      {"a fall from 6 m onto the game's threshold", 6, 36, true},
      {"a fall from 1.5 m onto the game's threshold", 1.5f, 36, false},
  };
  float x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one engine, so each figure gets its own place at x = 20, 40 and 60; grounds
    // 12 wide leave 8 between them.
    Figure f = makeFigure({x += 20, r.height, 0});
    f.puppet().pinWeight = 0;
    for (auto* l : f.limbs) l->impactThresholdOnground = r.threshold;
    makeBox("ground", "ground", {x, -0.5f, 0}, {12, 1, 12});
    engine.runFrames(240);
    EXPECT_EQ(f.ref->isbreakerOnly, r.breaks);
    EXPECT_EQ(takeWins(), r.breaks ? 1 : 0);
  }
}

TEST_F(BreakTest, ABreakerTouchBreaksAFigureLoweredOntoIt) {
  // From 0.05 the touchdown is very soft, so the break has to come from the tag and not from the
  // force of the landing.
  Figure f = makeFigure({0, 0.05f, 0});
  f.puppet().pinWeight = 0;
  makeBox("cup", "breaker", {0, -0.5f, 0}, {4, 1, 4});
  engine.runFrames(60);
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_EQ(takeWins(), 1);
}

TEST_F(BreakTest, EnemytagShowsItsObjectOnABreakerHit) {
  rf::GameObject* target = makeBox("target", "Untagged", {0, 0, 0}, {2, 1, 2});
  auto* tag = target->addComponent<enemytag>();
  tag->objectee = rf::GameObject::create("shown later");
  tag->objectee->setActive(false);
  makeBox("limb", "ragdoll", {0, 1.2f, 0}, {0.3f, 0.3f, 0.3f}, true);
  engine.runFrames(60);
  EXPECT_FALSE(tag->objectee->activeSelf()) << "a limb is not a breaker";
  // Set 0.6 to the side, the arrow comes down on the target next to the limb and not on top of it.
  makeBox("arrow", "breaker", {0.6f, 1.2f, 0}, {0.3f, 0.3f, 0.3f}, true);
  engine.runFrames(60);
  EXPECT_TRUE(tag->objectee->activeSelf());
}

TEST_F(BreakTest, EnableBodyDropsWhenAFigureLimbTouchesIt) {
  rf::GameObject* shelf = makeBox("shelf", "Untagged", {0, 3, 0}, {2, 0.2f, 2}, true);
  auto* rb = shelf->getComponent<rf::Rigidbody>();
  // Kinematic holds the shelf up against gravity and the rock's weight, so it can drop only after
  // a limb's touch switches that off.
  rb->setIsKinematic(true);
  shelf->addComponent<Enable_Body>();
  makeBox("rock", "Untagged", {0, 3.6f, 0}, {0.3f, 0.3f, 0.3f}, true);
  engine.runFrames(60);
  EXPECT_TRUE(rb->isKinematic()) << "a rock is not a limb";
  EXPECT_NEAR(shelf->transform().position().y, 3, 1e-3f);
  makeBox("limb", "ragdoll", {0.6f, 3.6f, 0.6f}, {0.3f, 0.3f, 0.3f}, true);
  engine.runFrames(60);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_LT(shelf->transform().position().y, 2.5f) << "it fell";
}

TEST_F(BreakTest, IgnorCollisionsLetsThePropPassThroughTheWholeFigure) {
  Figure f = makeFigure();
  f.puppet().pinWeight = 1;
  rf::GameObject* prop = makeBox("prop", "Untagged", {0, 3, 0}, {0.4f, 0.4f, 0.4f}, true);
  auto* ignore = prop->addComponent<IgnorCollisions>();
  ignore->PM = f.h.root;
  makeBox("floor", "Untagged", {0, -0.5f, 0}, {10, 1, 10});
  engine.runFrames(120);
  EXPECT_EQ(ignore->colliders.size(), 16u);
  // The prop is 0.4 high, so at rest on the floor its centre is near 0.2. Caught by the pinned
  // figure it would stay higher than the limit.
  EXPECT_LT(prop->transform().position().y, 0.4f) << "fell through the figure onto the floor";
}

}  // namespace
}  // namespace ragdoll_test
