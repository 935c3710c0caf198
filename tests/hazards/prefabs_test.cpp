// The hazard prefabs as a level uses them: each loads clean with its parts wired, and
// a real figure meeting one is broken by it (the win names the hazard).
#include <functional>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/render/mesh_renderer.h"
#include "hazard_fixture.h"
#include "hazards/bombs.h"
#include "hazards/cannons.h"
#include "hazards/fans.h"
#include "hazards/saws.h"
#include "hazards/stapler_anim.h"

namespace hazard_test {
namespace {

class PrefabTest : public HazardTest {
 protected:
  // At `at`, keeping the prefab's own turn unless one is given.
  rf::GameObject* place(const char* prefab, rf::vec3 at, const rf::vec3* euler = nullptr) {
    std::vector<rf::FileError> errors;
    rf::GameObject* g = rf::instantiatePrefab(prefab, nullptr, errors);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A failed load is
    // reported here and then comes back as null.
    EXPECT_TRUE(g) << rf::formatErrors(errors);
    EXPECT_TRUE(errors.empty()) << rf::formatErrors(errors);
    // The move comes before the next frame, so a part that reads its position on its first frame
    // sees the final place.
    if (g) g->transform().setPosition(at);
    if (g && euler) g->transform().setRotation(rf::math::euler(*euler));
    return g;
  }
  template <class T>
  static T* in(rf::GameObject* g) {
    // The search has to reach inactive objects too: the bomb test looks up its bomb after the
    // explosion has hidden it. A null object gives null.
    return g ? g->getComponentInChildren<T>(true) : nullptr;
  }
  // A limp figure: it falls as a ragdoll instead of holding its pose in the air.
  ragdoll_test::Figure limpFigure(rf::vec3 at) {
    ragdoll_test::Figure f = makeFigure(at);
    // With no pin weight the puppet is not held to its animated pose, so gravity can drop it onto
    // the hazard.
    f.puppet().pinWeight = 0;
    return f;
  }
};

// Each row pairs a prefab with its own check. The checks are lambdas returning void, so a failed
// ASSERT leaves just that lambda and the loop goes on to the next prefab.
TEST_F(PrefabTest, EveryHazardPrefabLoadsWithItsPartsWired) {
  struct Row {
    const char* prefab;
    std::function<void(rf::GameObject*)> check;
  };
  const Row rows[] = {
      {"bomb",
       [](rf::GameObject* g) {
         bomb* b = in<bomb>(g);
         // Stops here when a part is absent, since the lines below dereference both pointers.
         ASSERT_TRUE(b && b->particle2);
         EXPECT_FALSE(b->particle2->activeSelf());
         // Hiding an object hides its children, so a blast parented to the bomb would vanish at
         // the moment it is needed.
         EXPECT_NE(b->particle2->transform().parent(), &b->transform()) << "the blast outlives the hidden bomb";
       }},
      {"nuke",
       [](rf::GameObject* g) {
         nukeBomb* n = in<nukeBomb>(g);
         ASSERT_TRUE(n && n->blastObject);
         EXPECT_TRUE(n->gameObject()->getComponent<rf::MeshRenderer>()) << "its own mesh, to hide";
       }},
      {"tnt", [](rf::GameObject* g) { EXPECT_EQ(in<tnts>(g)->tnt.size(), 3u); }},
      {"turret",
       [](rf::GameObject* g) {
         CannonZo* c = in<CannonZo>(g);
         ASSERT_TRUE(c && c->projectileTemplate && c->muzzle);
         // The template stays inactive so that it is not a live ball itself, yet it must already
         // carry the body and the ball script for its copies to have them.
         EXPECT_FALSE(c->projectileTemplate->activeSelf());
         EXPECT_TRUE(c->projectileTemplate->getComponent<rf::Rigidbody>());
         EXPECT_TRUE(c->projectileTemplate->getComponent<cannonBall>());
       }},
      {"cannon",
       [](rf::GameObject* g) {
         EXPECT_TRUE(in<CanonZo>(g)->anim);
         EXPECT_TRUE(in<CanonZo>(g)->bomb);
         // The volume and the gun are separate components, and this link is how an entry into the
         // volume reaches the gun.
         EXPECT_TRUE(in<TriggerCanonZo>(g)->canon);
       }},
      {"detonator",
       [](rf::GameObject* g) {
         auto* d = in<TriggerDetonatorZo>(g);
         EXPECT_TRUE(d->animator && d->bomb && d->turnOnItem && d->turnOffItem);
       }},
      {"pushDownDetonator",
       [](rf::GameObject* g) {
         auto* d = in<PushDownDetonatorZo>(g);
         EXPECT_TRUE(d->animator && d->turnOnItem && d->turnOffItem);
       }},
      {"saw", [](rf::GameObject* g) { EXPECT_TRUE(in<saw>(g)->gameObject()->getComponent<rf::Collider>()); }},
      {"blade",
       [](rf::GameObject* g) {
         EXPECT_EQ(g->name(), "spike") << "the picker grabs it by name";
         // Script and sound both start off; the sound must stay silent until the script is
         // enabled.
         EXPECT_FALSE(in<bladeonsound>(g)->enabled());
         EXPECT_FALSE(in<bladeonsound>(g)->sounds->activeSelf());
       }},
      {"bearTrap",
       [](rf::GameObject* g) {
         EXPECT_TRUE(in<TrapBearZo>(g)->anim);
         // One saw for each jaw. A saw made on its own starts armed, so the trap has to hold both
         // back.
         EXPECT_EQ(g->getComponentsInChildren<saw>().size(), 2u);
         for (saw* s : g->getComponentsInChildren<saw>()) EXPECT_FALSE(s->isActive) << "disarmed";
       }},
      {"stapler",
       [](rf::GameObject* g) {
         stapler* s = in<stapler>(g);
         EXPECT_TRUE(s->anim && s->secStone);
         staplerAnim* mouth = in<staplerAnim>(g);
         ASSERT_TRUE(mouth && mouth->stap);
         EXPECT_TRUE(mouth->compareTag("stapler"));
         EXPECT_FALSE(mouth->stap->enabled());
       }},
      {"hammer", [](rf::GameObject* g) { EXPECT_TRUE(in<hammerhiton>(g)->glove); }},
      {"fan", [](rf::GameObject* g) { EXPECT_TRUE(in<fanZo>(g)); }},
      {"fanTrigger",
       [](rf::GameObject* g) {
         EXPECT_TRUE(in<fan_trigger>(g));
         EXPECT_TRUE(g->getComponent<rf::Collider>()->isTrigger());
       }},
      {"tornado", [](rf::GameObject* g) { EXPECT_TRUE(in<TornadoMovement>(g)); }},
  };
  float x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.prefab);
    // The increment runs first, giving x = 20, 40 and so on. The spacing keeps one hazard's volume
    // from acting on the next prefab.
    rf::GameObject* g = place(r.prefab, {x += 20, 0, 0});
    // place() has already reported the failure, so the row is skipped and the others still run.
    if (!g) continue;
    engine.frame();  // first frames take their parts
    r.check(g);
  }
}

TEST_F(PrefabTest, AFigureFallingOnTheSawIsCut) {
  place("saw", {0, 1, 0});
  ragdoll_test::Figure f = limpFigure({0.1f, 1.6f, 0});
  // Long enough to fall about half a unit and touch the blade through real physics; no handler is
  // called by hand here.
  runSeconds(1.5f);
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "saw");
}

TEST_F(PrefabTest, AFigureFallingOnTheBombSetsItOff) {
  rf::GameObject* g = place("bomb", {0, 0, 0});
  ragdoll_test::Figure f = limpFigure({0, 0.75f, 0});
  runSeconds(1.5f);
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "bomb");
  // The bomb is hidden and not destroyed, which is why it can still be looked up through the
  // prefab's root.
  EXPECT_FALSE(in<bomb>(g)->gameObject()->activeSelf());
  EXPECT_TRUE(rf::GameObject::find("bomb/Blast"));
}

TEST_F(PrefabTest, APusherDroppedOnThePlungerBlowsAFigureFarAway) {
  place("detonator", {0, 0, 0});
  // At 8 units the figure is clear of the falling weight, so the win has to come from the bomb
  // that the plunger sets off.
  ragdoll_test::Figure f = makeFigure({8, 0, 0});
  // The tag is what marks the box as something that can work the plunger, and the last argument
  // gives it a body so that it falls.
  makeBox("weight", "pusher", {0, 1.5f, 0}, {0.3f, 0.3f, 0.3f}, true);
  runSeconds(2);
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "bomb");
  EXPECT_FALSE(rf::GameObject::find("detonator/Fuse Light"));
}

TEST_F(PrefabTest, ACrateRollingIntoTheCannonsVolumeFiresIt) {
  place("cannon", {0, 0, 0});
  ragdoll_test::Figure f = makeFigure({6, 0, 0});
  // An untagged crate is enough to fire the cannon. It starts above the volume and drops in, while
  // the figure waits further along +x.
  makeBox("crate", "Untagged", {1.6f, 2.5f, 0}, {0.3f, 0.3f, 0.3f}, true);
  runSeconds(2.5f);
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "bomb");
}

TEST_F(PrefabTest, TheTurretShootsTheFigureItSees) {
  makeBox("floor", "Untagged", {0, -0.5f, 0}, {10, 1, 10});  // not "ground": it breaks nothing
  ragdoll_test::Figure f = makeFigure({0, 0, 0});
  rf::GameObject* t = place("turret", {0, 4.5f, 0});  // over the head: nothing in between
  engine.frame();
  // Chosen after the first frame, so nothing the turret sets up on that frame can replace it.
  in<CannonZo>(t)->target = &f.body(rf::humanoid::Head);
  // With the shot at 2 s, about half a second is left for a flight of less than 4.5 units down to
  // the head.
  runSeconds(2.5f);  // the first shot leaves on the beat at 2 s
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "cannonBall");
}

TEST_F(PrefabTest, TheFanBlowsABodyPartAlongItsFace) {
  // The fan's own direction is +z, and a quarter turn about y brings it to +x, where the limb
  // waits at the same height.
  const rf::vec3 turn(0, 90, 0);  // blows along +x
  place("fan", {0, 1, 0}, &turn);
  Limb part = makeLimb({3, 1, 0}, "BodyPart", false);
  runSeconds(0.5f);
  EXPECT_GT(part.velocity().x, 1);
}

TEST_F(PrefabTest, TheFloorBlowerLiftsWhatStandsInItsColumn) {
  place("fanTrigger", {0, 0, 0});
  Limb box = makeLimb({0, 1, 0}, "Untagged", false);
  runSeconds(0.5f);
  // Left to gravity the limb would be moving down by now, so an upward speed above 1 means the
  // blower has overcome its weight. The limb is untagged, so the lift does not depend on a tag.
  EXPECT_GT(box.velocity().y, 1);
}

}  // namespace
}  // namespace hazard_test
