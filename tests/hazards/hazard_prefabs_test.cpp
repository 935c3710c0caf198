// The shipped hazard prefabs, built as a level builds them, doing their job.
#include "engine/anim/animator.h"
#include "engine/fx/beam_effect.h"
#include "engine/fx/glass_pane.h"
#include "engine/io/scene_file.h"
#include "game/register_types.h"
#include "hazards/electric_zo.h"
#include "hazards/fire_molotov_zo.h"
#include "hazards/laser_instance.h"
#include "hazards/laser_target.h"
#include "hazards/toaster_contact.h"
#include "engine/render/material.h"
#include "engine/render/palette.h"
#include "engine/render/render_assets.h"
#include "ragdoll/break_fixture.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"

namespace ragdoll_test {
namespace {

class HazardPrefabTest : public BreakTest {
 protected:
  // Delayed calls and animation events find their methods by name, so the types are registered
  // before a prefab is placed.
  HazardPrefabTest() { game::registerTypes(); }
  // Builds a prefab at the scene root and then moves it, with the angles in degrees. A failed load
  // is reported with its file errors but does not stop the test: the result is then null, and a
  // caller has to check it before use.
  static rf::GameObject* place(const char* prefab, rf::vec3 at, rf::vec3 euler = rf::vec3(0)) {
    std::vector<rf::FileError> errors;
    rf::GameObject* g = rf::instantiatePrefab(prefab, nullptr, errors);
    EXPECT_TRUE(g) << rf::formatErrors(errors);
    if (g) g->transform().setPositionAndRotation(at, rf::math::euler(euler));
    return g;
  }
};

TEST_F(HazardPrefabTest, TheHazardPrefabsComeWired) {
  rf::GameObject* socket = place("socket", {0, 1, 5});
  rf::GameObject* toaster = place("toaster", {3, 0, 5});
  rf::GameObject* molotov = place("molotov", {6, 0, 5});
  // These are only built and run for one frame, and place() reports one that fails to load. They
  // share a spot at z 20, away from the three props inspected below.
  for (const char* name : {"tower", "campfire", "fireSwitch", "thunder", "smokeHammer", "bridge", "helicopter",
                           "spawner", "glassPane", "laser"})
    place(name, {0, 0, 20});
  engine.frame();
  // Each lookup is asserted before its fields are read, since a null pointer would crash the whole
  // test program instead of failing one test.
  auto* s = socket->getComponent<SocketElectricZo>();
  ASSERT_TRUE(s && s->sparkTemplate);
  EXPECT_FALSE(s->sparkTemplate->activeSelf());
  auto* cook = toaster->getComponent<ToasterCookingZo>();
  ASSERT_TRUE(cook && cook->toasterAnim && cook->toasterInContact);
  EXPECT_TRUE(cook->toasterAnim->hasParameter("cookStart"));
  EXPECT_TRUE(cook->toasterAnim->hasParameter("jumpStart"));
  // The link runs both ways: the cooker knows its slot, and the slot must point back at this same
  // cooker to be able to start it.
  EXPECT_EQ(cook->toasterInContact->toaster.get(), cook);
  auto* m = molotov->getComponent<MolotovFireZo>();
  ASSERT_TRUE(m && m->ownRenderer);
  EXPECT_EQ(m->turnOnObject.size(), 1u);
}

// The fire pit's heat starts the shared skin material at its own first frame: it has to
// start it at the dummy's yellow, or every dummy in the level shows white until lit.
TEST_F(HazardPrefabTest, TheFirePitLeavesTheDummyYellowUntilItIsLit) {
  Figure f = makeFigure();
  rf::GameObject* pit = place("fireSwitch", {0, 0, 5});
  auto* heat = pit->getComponentInChildren<BreakRagdollmakereddZo>();
  ASSERT_TRUE(heat);
  // The puppet has to be in place before the first frame, because that is when the heat sets the
  // material's starting colour.
  heat->puppet = f.h.puppet;
  engine.frame();
  // The colour is read from the library's shared material, not from one dummy, so this single
  // check stands for every dummy that uses it.
  const glm::vec4 c = rf::MaterialLibrary::find("dummyYellow")->color;
  EXPECT_NEAR(c.x, rf::palette::dummyYellow.x, 0.01f);
  EXPECT_NEAR(c.y, rf::palette::dummyYellow.y, 0.01f);
  EXPECT_NEAR(c.z, rf::palette::dummyYellow.z, 0.01f);
}

TEST_F(HazardPrefabTest, ALimbDroppedInTheToasterSlotCooksTheFigure) {
  // Centred at -0.5 and one unit high, so the floor's top lies at y 0, level with the toaster's
  // origin.
  makeBox("floor", "Untagged", {0, -0.5f, 0}, {40, 1, 40});
  Figure f = makeFigure();
  rf::GameObject* toaster = place("toaster", {1.5f, 0, 0});
  // A loose tagged box, not a limb of the figure. It falls from 1.2 above the toaster, and its
  // contact alone must cook the whole figure.
  rf::GameObject* crumb = makeBox("limb", "ragdoll", {1.5f, 1.2f, 0}, {0.1f, 0.1f, 0.1f}, true);
  // 25 frames give the box 0.42 s to fall into the slot. The next 45 bring the total to 1.17 s, by
  // which time the figure must have broken and won once.
  engine.runFrames(25);
  auto* slot = toaster->getComponentInChildren<ToasterContact>();
  ASSERT_TRUE(slot->isEntered) << "the falling limb reached the slot; it is at y "
                               << crumb->transform().position().y;
  engine.runFrames(45);
  EXPECT_TRUE(f.ref->isbreakerOnly);
  EXPECT_EQ(takeWins(), 1);
  engine.runFrames(90);  // the cooking clip ends and the toast pops
  // Either state is accepted, as the pop may already have finished and gone back to idle after
  // these 1.5 s.
  EXPECT_TRUE(toaster->getComponent<rf::Animator>()->isInState("popping") ||
              toaster->getComponent<rf::Animator>()->isInState("idle"));
  EXPECT_FALSE(slot->isEntered) << "armed again after the pop-up";
}

TEST_F(HazardPrefabTest, TheLaserBurnsThroughALimbStandingInItsBeam) {
  makeBox("floor", "Untagged", {0, -0.5f, 0}, {40, 1, 40});
  Figure f = makeFigure();
  // The figure gets a frame before its chest is measured, so the laser is lined up with where the
  // chest then is.
  engine.frame();
  const rf::vec3 chest = f.body(rf::humanoid::Chest).transform().position();
  auto* target = f.body(rf::humanoid::Chest).addComponent<LaserTarget>();
  // Three units behind the chest on z and not turned, so the beam runs along +z straight into it.
  rf::GameObject* laser = place("laser", chest + rf::vec3(0, 0, -3));
  engine.frame();
  auto* e = laser->getComponent<InstanceLaser>();
  ASSERT_TRUE(e->Instance && e->LaserScript && e->LaserScript2);
  // One second in the beam has to leave about 70 health. The allowance of 2 covers a few frames
  // more or less of burning.
  engine.runFrames(60);
  EXPECT_NEAR(target->health, 70, 2);
  EXPECT_TRUE(e->LaserScript2->hasHit());
  // Another 2.5 s, 3.5 s in all, for the beam to finish off the chest.
  engine.runFrames(150);
  EXPECT_TRUE(f.limb(rf::humanoid::Chest).hasHitGround);
  EXPECT_GE(takeWins(), 1);
}

TEST_F(HazardPrefabTest, AFiguresFlungLimbShattersTheGlassPane) {
  rf::GameObject* pane = place("glassPane", {0, 0, 0});
  rf::GameObject* limb = makeBox("limb", "ragdoll", {0, 1, -1}, {0.15f, 0.15f, 0.15f}, true);
  auto* rb = limb->getComponent<rf::Rigidbody>();
  // Without gravity the box keeps its height of 1 and meets the pane at z 0 head on.
  rb->setUseGravity(false);
  rb->setVelocity({0, 0, 8});
  // In these 0.5 s a speed of 8 would cover 4 units from z -1. Ending beyond 0.2 is therefore a
  // mild demand: the limb must pass through the broken pane and not bounce off or stop at it.
  engine.runFrames(30);
  EXPECT_TRUE(pane->getComponentInChildren<rf::GlassPane>(true)->isShattered());
  EXPECT_GT(limb->transform().position().z, 0.2f);
}

}  // namespace
}  // namespace ragdoll_test
