// The prefabs as a level places them: each dropped into a small world with a floor and
// set off the way play sets it off.
#include "engine/anim/animator.h"
#include "engine/anim/limb_placement.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/puppet/puppet_scale.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_assets.h"
#include "hazards/mover_elephant.h"
#include "hazards/power_up_size.h"
#include "hazards/press_button.h"
#include "hazards/props_woken.h"
#include "hazards/scooter_trigger.h"
#include "props_fixture.h"

namespace props_test {
namespace {

using rf::GameObject;
using rf::vec3;

// The floor's box is 1 thick and centred at -0.5, so its top is at y = 0 and prefabs placed at
// height 0 stand on it. The dropped limbs are simulated bodies, so the triggers and contacts they
// cause come from the physics.
struct PrefabTest : PropsTest {
  PrefabTest() {
    GameObject* floor = object("Ground", {0, 0, 0}, "ground");
    floor->addComponent<rf::BoxCollider>()->setSize({40, 1, 40});
    floor->getComponent<rf::BoxCollider>()->setCenter({0, -0.5f, 0});
  }
  // EXPECT rather than ASSERT, since gtest's fatal assertions work only in functions that return
  // void. A prefab that fails to load reports its file errors and comes back as null. The position
  // is set after the load, so it replaces whatever the prefab's root had.
  GameObject* place(const char* prefab, vec3 at) {
    std::vector<rf::FileError> errors;
    GameObject* g = rf::instantiatePrefab(prefab, nullptr, errors);
    EXPECT_NE(g, nullptr) << rf::formatErrors(errors);
    if (g) g->transform().setPosition(at);
    return g;
  }
  GameObject* at(GameObject* root, const char* path) {
    rf::Transform* t = root->transform().find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  GameObject* dropLimb(vec3 from) {
    GameObject* l = limb("foot", from);
    l->getComponent<rf::Rigidbody>()->setUseGravity(true);
    return l;
  }
};

TEST_F(PrefabTest, TheMagnetPullsAndItsFieldLinesBreathe) {
  GameObject* m = place("magnet", {0, 4, 0});
  GameObject* field = at(m, "Field");
  GameObject* l = limb("hand", {2, 4, 0});
  engine.runFrames(4);
  EXPECT_LT(l->getComponent<rf::Rigidbody>()->velocity().x, -0.5f);
  seconds(2);
  EXPECT_LT(glm::distance(l->transform().position(), vec3(0, 4, 0)), 0.8f) << "held against the magnet";
  EXPECT_NE(field->transform().localScale(), vec3(1)) << "pulsing";
}

TEST_F(PrefabTest, TheTreadmillScrollsAndAFootSwitchesItsMagnetOnForAMoment) {
  GameObject* t = place("treadmill", {0, 0, 0});
  GameObject* magnet = at(t, "Magnet");
  seconds(0.2);
  EXPECT_FALSE(magnet->activeSelf());
  const float offset = rf::MaterialLibrary::find("belt")->textureOffset.y;
  dropLimb({0.3f, 1.2f, 0});
  // The foot lands within this 0.6 s, and the magnet goes off 1.5 s after its entry. So the magnet
  // is on at 0.6 s and off at 2.1 s, wherever in that span the foot landed.
  seconds(0.6);
  EXPECT_TRUE(magnet->activeSelf());
  EXPECT_NE(rf::MaterialLibrary::find("belt")->textureOffset.y, offset);
  seconds(1.5);
  EXPECT_FALSE(magnet->activeSelf());
}

TEST_F(PrefabTest, TheFloorButtonSinksClicksAndSetsOffTheLevelsEvents) {
  GameObject* b = place("floorButton", {1, 0, 0});
  GameObject* events = place("buttonEvents", {0, 0, 0});
  GameObject* saw = object("Saw");
  saw->setActive(false);
  // The objects to switch on belong to the level, so the test fills in the list as a level would,
  // before the first frame.
  events->getComponent<EventsButtonZo>()->events = {saw};
  GameObject* cap = at(b, "Cap");
  const float up = cap->transform().position().y;
  dropLimb({1, 0.8f, 0});
  seconds(1.2);
  EXPECT_TRUE(cap->getComponent<PressButtonZo>()->isButtonAlreadyPressed);
  EXPECT_NEAR(cap->transform().position().y, up - 0.1f, 1e-5f);
  EXPECT_TRUE(at(b, "Click")->activeSelf());
  EXPECT_TRUE(saw->activeSelf());
}

TEST_F(PrefabTest, BarrelsBurstApartWhenALimbStrikesThePlate) {
  GameObject* b = place("barrels", {0, 0, 0});
  seconds(0.5);  // settle
  // Rest positions are read after settling, so the later comparisons measure the burst and not the
  // stack sinking into place.
  const vec3 l0 = at(b, "Stack/Barrel L/Drum")->transform().position();
  const vec3 r0 = at(b, "Stack/Barrel R/Drum")->transform().position();
  const vec3 t0 = at(b, "Stack/Barrel Top/Drum")->transform().position();
  dropLimb({0, 0.6f, 0});
  float top = t0.y;
  // The top barrel flies up and may fall again within these 0.6 s, so its highest point is kept
  // frame by frame; its position at the end could be lower.
  for (int i = 0; i < 36; ++i) {
    engine.frame();
    top = std::max(top, at(b, "Stack/Barrel Top/Drum")->transform().position().y);
  }
  EXPECT_TRUE(at(b, "Burst")->activeSelf());
  EXPECT_LT(at(b, "Stack/Barrel L/Drum")->transform().position().x, l0.x - 0.3f);
  EXPECT_GT(at(b, "Stack/Barrel R/Drum")->transform().position().x, r0.x + 0.3f);
  EXPECT_GT(top, t0.y + 0.5f) << "the top one flies up";
}

TEST_F(PrefabTest, ThePowerUpGrowsTheFigureAndSwapsItsGlowForABurst) {
  GameObject* p = place("sizePowerUp", {0, 1, 0});
  auto* scaling = object("figure")->addComponent<rf::PuppetScale>();
  // The figure to scale belongs to the level, so the reference is set here, before the first
  // frame. The prefab grows it to 1.6, and the 0.02 tolerance below allows for the last scaling
  // frame falling just short.
  p->getComponent<powerUpSize>()->figureScaling = scaling;
  engine.frame();
  dropLimb({0, 1.6f, 0});
  seconds(0.5);
  EXPECT_FALSE(at(p, "Glow")->activeSelf());
  EXPECT_TRUE(at(p, "Taken")->activeSelf());
  seconds(1);
  EXPECT_NEAR(scaling->masterScale, 1.6f, 0.02f);
}

TEST_F(PrefabTest, TheElephantWaitsAtTheFenceAndMarchesOnWhenItGoes) {
  GameObject* e = place("elephant", {0, 0, 0});
  GameObject* fence = object("Fence", {0, 1, 3}, "fence");
  // 2 high and centred at y = 1, the fence stands on the floor; 0.2 deep at z = 3, its near face
  // is at 2.9. The elephant's origin has to stop short of that, between 1 and 2.5.
  fence->addComponent<rf::BoxCollider>()->setSize({3, 2, 0.2f});
  auto* dust = e->getComponent<rf::ParticleSystem>();
  seconds(1);
  EXPECT_GT(dust->particleCount(), 0) << "footfalls kick up dust";
  seconds(3);
  auto* walk = e->getComponent<movementelephant>();
  EXPECT_FALSE(walk->move);
  EXPECT_FALSE(at(e, "Herd")->activeSelf());
  const float waited = e->transform().position().z;
  EXPECT_GT(waited, 1.0f);
  EXPECT_LT(waited, 2.5f);
  // An exactly equal z after another second shows that it stands still and doesn't creep; by then
  // the dust from its last steps has died away too.
  seconds(1);
  EXPECT_EQ(e->transform().position().z, waited);
  EXPECT_EQ(dust->particleCount(), 0) << "no footfalls while it waits";
  fence->setActive(false);  // moved away
  seconds(1);
  EXPECT_TRUE(walk->move);
  EXPECT_TRUE(at(e, "Herd")->activeSelf() && at(e, "Steps")->activeSelf());
  EXPECT_EQ(e->getComponent<rf::BoxCollider>(), nullptr);
  EXPECT_GT(e->transform().position().z, waited + 0.8f);
}

TEST_F(PrefabTest, AWokenArrowFliesAndBreaksTheCupItReaches) {
  GameObject* a = place("arrow", {-3, 0.2f, 0});
  // A 90 degree turn about y carries the forward axis from +z to +x, so the arrow at x = -3 heads
  // for the cup at the origin.
  a->transform().setEulerAngles({0, 90, 0});  // toward +x
  GameObject* cup = place("cup", {0, 0, 0});
  GameObject* shelf = object("Shelf");
  // The shelf gives the cup a parent, so the null parent checked later shows that breaking
  // detached it.
  cup->transform().setParent(&shelf->transform(), true);
  seconds(0.5);
  EXPECT_NEAR(a->transform().position().x, -3, 1e-5f) << "idle until woken";
  auto* fly = a->getComponent<moveforward>();
  fly->setEnabled(true);  // what the picker does at a touch nearby
  fly->aroow->setEnabled(true);
  seconds(0.2);
  EXPECT_TRUE(at(a, "Fletching/Whoosh")->activeSelf());
  seconds(0.6);
  EXPECT_FALSE(at(cup, "Whole")->activeSelf());
  EXPECT_TRUE(at(cup, "Broken")->activeSelf());
  EXPECT_EQ(cup->transform().parent(), nullptr);
  const float shard = at(cup, "Broken/Shard 3")->transform().position().y;
  seconds(0.5);
  EXPECT_LT(at(cup, "Broken/Shard 3")->transform().position().y, shard) << "the pieces tumble";
}

TEST_F(PrefabTest, TheCoinSpinsAndSways) {
  GameObject* c = place("cashPickup", {0, 2, 0});
  const rf::quat r = c->transform().rotation();
  seconds(2);
  EXPECT_GT(rf::math::angle(r, c->transform().rotation()), 1.0f);
  EXPECT_GE(c->transform().position().x, -1.03f);
  EXPECT_LE(c->transform().position().x, 1.03f);
  EXPECT_NE(c->transform().position().x, 0);
}

TEST_F(PrefabTest, TheScooterStartsItsMotorAndSeatsTheRider) {
  GameObject* s = place("scooter", {2, 0, 0});
  GameObject* rider = object("Rider", {2, 1, -2});
  // The seat hangs 0.4 below the rider, so moving the rider to z = 0 carries it from (2, 0.6, -2)
  // to (2, 0.6, 0). Being kinematic, it doesn't fall while it waits.
  GameObject* seat = object("Seat", {2, 0.6f, -2}, "Trigger", rider);
  seat->addComponent<rf::Rigidbody>()->setIsKinematic(true);
  seat->addComponent<rf::SphereCollider>()->setRadius(0.2f);
  Trigger* mount = at(s, "Mount")->getComponent<Trigger>();
  mount->player = rider;
  // The rider's stance: hands on the bar's grips, feet on the deck.
  const std::pair<const char*, rf::IKGoal> stance[] = {{"Scooter/Grip L", rf::IKGoal::LeftHand},
                                                       {"Scooter/Grip R", rf::IKGoal::RightHand},
                                                       {"Scooter/Foot L", rf::IKGoal::LeftFoot},
                                                       {"Scooter/Foot R", rf::IKGoal::RightFoot}};
  // The loop indexes ik by the stance list, so the sizes must match first. The order counts as
  // well: hands before feet, left before right.
  ASSERT_EQ(mount->ik.size(), std::size(stance));
  for (size_t i = 0; i < std::size(stance); ++i) {
    auto* limb = at(s, stance[i].first)->getComponent<rf::LimbPlacement>();
    ASSERT_NE(limb, nullptr) << stance[i].first;
    EXPECT_EQ(mount->ik[i].get(), limb) << stance[i].first;
    EXPECT_EQ(limb->goal, stance[i].second) << stance[i].first;
  }
  seconds(0.2);
  EXPECT_FALSE(at(s, "Scooter/Motor")->activeSelf());
  rider->transform().setPosition({2, 1, 0});  // steps onto the scooter
  seconds(0.2);
  EXPECT_TRUE(at(s, "Scooter/Motor")->activeSelf());
  // Mounting has two stages: first the limb placements are on and the rider still has no parent,
  // then the rider is parented to the scooter's root and the placements go off.
  EXPECT_EQ(rider->transform().parent(), nullptr);
  for (auto& limb : mount->ik) EXPECT_TRUE(limb->enabled());
  seconds(1.5);
  EXPECT_EQ(rider->transform().parent(), &s->transform());
  for (auto& limb : mount->ik) EXPECT_FALSE(limb->enabled()) << limb->gameObject()->name();
}

TEST_F(PrefabTest, TheTrapSpringsShutWithASnapUnderAFallingLimb) {
  GameObject* t = place("snapTrap", {0, 0, 0});
  GameObject* jaw = at(t, "Jaws/Jaw L");
  seconds(0.5);
  // While the animator is off it doesn't drive the jaws, so the rotation read next is the open
  // pose.
  EXPECT_FALSE(at(t, "Jaws")->getComponent<rf::Animator>()->enabled());
  const rf::quat open = jaw->transform().localRotation();
  dropLimb({0, 0.5f, 0});
  seconds(0.8);
  EXPECT_TRUE(at(t, "Jaws/Snap")->activeSelf());
  EXPECT_NEAR(rf::math::angle(open, jaw->transform().localRotation()), 88, 1) << "the jaws stand shut";
}

// The ambient dressing: each keeps moving on its own, and stands still with the clock.
TEST_F(PrefabTest, TheAmbientPropsMoveOnTheirOwnAndStopWithTheClock) {
  struct Case {
    const char* prefab;
    const char* moving;
  };
  for (const Case& c : {Case{"ceilingFan", "Hub"}, Case{"pinwheel", "Wheel"}, Case{"warningSign", "Board"}}) {
    SCOPED_TRACE(c.prefab);
    GameObject* root = place(c.prefab, {0, 0, 0});
    GameObject* part = at(root, c.moving);
    engine.frame();
    const rf::quat r0 = part->transform().rotation();
    const vec3 p0 = part->transform().position();
    engine.runFrames(5);
    // Either kind of motion counts, as the props in the list need not move alike: a turn of more
    // than 1 degree or a shift of more than 0.01 within five frames.
    const bool moved = rf::math::angle(r0, part->transform().rotation()) > 1 ||
                       glm::distance(p0, part->transform().position()) > 0.01f;
    EXPECT_TRUE(moved);
    rf::Time::setTimeScale(0);
    const rf::quat r1 = part->transform().rotation();
    const vec3 p1 = part->transform().position();
    engine.runFrames(5);
    EXPECT_LT(rf::math::angle(r1, part->transform().rotation()), 1e-3f);
    EXPECT_EQ(p1, part->transform().position());
    // The clock has to run again before the next prefab is placed, and the old one is destroyed
    // with a frame to take effect, so that one case doesn't carry over into the next.
    rf::Time::setTimeScale(1);
    rf::destroy(root);
    engine.frame();
  }
}

}  // namespace
}  // namespace props_test
