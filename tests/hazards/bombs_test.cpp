/*
 * Sets off bombs, a nuke and a crate trigger near single limbs and checks which limbs break, which
 * are pushed and what stays visible. Contacts are passed straight to the collision handlers, so no
 * test waits for objects to meet. The usual order is to build the objects, run one frame, set the
 * hazard off, and take one physics step before reading velocities. Breaks show at once, pushes
 * only after that step.
 */
#include "hazard_fixture.h"
#include "engine/render/mesh_renderer.h"
#include "hazards/bombs.h"

namespace hazard_test {
namespace {

// Bombs are made one at a time with their own hidden effect, so a test can tell which of several
// bombs showed its blast.
class BombTest : public HazardTest {
 protected:
  bomb* makeBomb(rf::vec3 at, rf::Transform* parent = nullptr, const char* name = "bomb") {
    auto* g = rf::GameObject::create(name, parent);
    g->transform().setPosition(at);
    // No collider: contacts are handed over directly, and a solid sphere would shove a
    // limb on the centre aside before the blast.
    auto* b = g->addComponent<bomb>();
    // The effect sits beside the bomb, not under it; as a child it would vanish together with the
    // bomb when a touch hides it.
    auto* fx = rf::GameObject::create(std::string(name) + " fx", parent);
    fx->setActive(false);
    b->particle2 = fx;
    return b;
  }
};

// Which limbs a bomb breaks, by how it goes off and how far away they lie. Limbs sit on
// the x axis at the given distance from a bomb at the origin; a blast pushes along +x.
TEST_F(BombTest, ABombBreaksByDistanceAndHowItWentOff) {
  // The same distance can give different results: at 30 units a remote blast breaks the limb and a
  // touch does not.
  struct Row {
    const char* what;
    float distance;
    bool byTouch;  // else remote
    bool broken;
  };
  const Row rows[] = {
      {"touch: on the centre", 0, true, true},
      {"touch: half a unit", 0.5f, true, true},
      {"touch: just inside the limit", 0.99f, true, true},
      {"touch: at the limit (strict)", 1.0f, true, false},
      {"touch: well inside the query radius", 30, true, false},
      {"remote: on the centre", 0, false, true},
      {"remote: 30 units", 30, false, true},
      {"remote: inside 50", 49.5f, false, true},
      {"remote: outside the query radius", 55, false, false},
  };
  float z = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The spacing of 200 is far more than the widest reach tested here, so limbs left over from
    // earlier rows cannot be caught by this bomb.
    z += 200;  // each row on its own, far from the others
    bomb* b = makeBomb({0, 0, z});
    Limb limb = makeLimb({r.distance, 0, z});
    Limb toucher = makeLimb({0, -0.5f, z}, "Untagged");  // what "touches" in the remote rows
    engine.frame();
    if (r.byTouch) {
      // It carries the figure's tag, so it sets the bomb off, but has no break component, which
      // leaves the measured limb as the only one that can break.
      Limb hand = makeLimb({0, 0.4f, z}, "ragdoll", false);  // touches, but cannot break
      b->onCollisionEnter(touchBy(hand));
    } else {
      b->blast();
    }
    EXPECT_TRUE(b->isexploded);
    EXPECT_EQ(limb.broken(), r.broken);
    // The push reaches the velocity only when physics steps; read before this, it would still be
    // zero.
    stepOnce();
    const float vx = limb.velocity().x;
    if (r.broken && r.distance > 0) {
      // An acceleration of 10000 over one step of 0.02 s gives 200 units per second. A force
      // divided by mass would differ from limb to limb.
      EXPECT_NEAR(vx, 10000 * 0.02f, 1) << "the same change of velocity whatever the mass";
    } else {
      // This branch also covers the rows where nothing breaks: a limb out of reach must not be
      // pushed either. At distance 0 there is no direction to push in.
      EXPECT_NEAR(glm::length(limb.velocity()), 0, 1e-3) << "a limb on the centre is not pushed";
    }
    EXPECT_FALSE(toucher.broken());
  }
}

// All three lie 0.3 from the bomb, where an ordinary limb would break, so each is spared by its
// one difference alone.
TEST_F(BombTest, LimbsWithoutABreakComponentOrFlaggedOrUntaggedAreLeftAlone) {
  bomb* b = makeBomb({0, 0, 0});
  Limb bare = makeLimb({0.3f, 0, 0}, "ragdoll", false);
  Limb untagged = makeLimb({-0.3f, 0, 0}, "Untagged", true);
  Limb flagged = makeLimb({0, 0.3f, 0});
  flagged.hb->isColorChanged = true;
  engine.frame();
  b->blast();
  stepOnce();
  EXPECT_FALSE(untagged.broken());
  EXPECT_FALSE(flagged.broken());
  // The bare limb has no break component to ask, so its velocity is the only sign that the blast
  // passed it over.
  for (const Limb* l : {&bare, &untagged, &flagged}) EXPECT_NEAR(glm::length(l->velocity()), 0, 1e-3);
}

TEST_F(BombTest, ASecondExplosionBreaksAndPushesNothing) {
  bomb* b = makeBomb({0, 0, 0});
  engine.frame();
  b->blast();
  // At 5 units it is well within a remote blast's reach, so only the bomb being spent keeps it
  // whole.
  Limb late = makeLimb({5, 0, 0});  // arrives after the blast
  engine.frame();
  b->blast();
  b->onCollisionEnter(touchBy(late));  // a touch after a remote blast...
  stepOnce();
  EXPECT_FALSE(late.broken());
  EXPECT_NEAR(glm::length(late.velocity()), 0, 1e-3);
  EXPECT_FALSE(b->gameObject()->activeSelf()) << "...still hides the bomb";
  EXPECT_TRUE(b->particle2->activeSelf()) << "and shows its effect";
}

TEST_F(BombTest, ATouchShowsTheEffectAndHidesTheBombARemoteBlastShowsNothing) {
  bomb* touched = makeBomb({0, 0, 0}, nullptr, "touched");
  // At 100 units apart the remote blast cannot reach the limb beside the touched bomb, so the two
  // bombs do not affect each other.
  bomb* remote = makeBomb({100, 0, 0}, nullptr, "remote");
  Limb limb = makeLimb({0.5f, 0, 0});
  engine.frame();
  Limb wall = makeLimb({0, -1, 0}, "Untagged");
  touched->onCollisionEnter(touchBy(wall));
  EXPECT_FALSE(touched->isexploded) << "only a figure's limb sets a bomb off";
  touched->onCollisionEnter(touchBy(limb));
  remote->blast();
  EXPECT_FALSE(touched->gameObject()->activeSelf());
  EXPECT_TRUE(touched->particle2->activeSelf());
  EXPECT_TRUE(remote->gameObject()->activeSelf());
  EXPECT_FALSE(remote->particle2->activeSelf());
}

// Bombs under one group share a single discharge, the one of the bomb touched first.
TEST_F(BombTest, ACollectionGoesOffWithItsFirstBombButBreaksOnlyOnce) {
  auto* group = rf::GameObject::create("group");
  group->addComponent<CollectionBombZo>();
  bomb* first = makeBomb({0, 0, 0}, &group->transform(), "first");
  bomb* second = makeBomb({3, 0, 0}, &group->transform(), "second");
  auto* prop = rf::GameObject::create("prop", &group->transform());  // not a bomb
  // It lies 0.5 from the second bomb but 3.5 from the first, past the touch limit of 1, so it
  // would break only if the second bomb went off itself.
  Limb nearSecond = makeLimb({3.5f, 0, 0});
  Limb nearFirst = makeLimb({0.5f, 0, 0});
  engine.frame();
  first->onCollisionEnter(touchBy(nearFirst));
  // The test never assigns this link; the bomb finds the collection on its parent.
  EXPECT_EQ(first->bombsCollection.get(), group->getComponent<CollectionBombZo>());
  EXPECT_TRUE(nearFirst.broken());
  EXPECT_FALSE(nearSecond.broken()) << "the others are spent, not set off";
  EXPECT_TRUE(second->isexploded);
  EXPECT_FALSE(second->gameObject()->activeSelf());
  EXPECT_TRUE(second->particle2->activeSelf()) << "each shows its own blast";
  EXPECT_TRUE(prop->activeSelf());
  // The second bomb is already marked as exploded, so even a direct remote blast does nothing to
  // the limb beside it.
  second->blast();
  EXPECT_FALSE(nearSecond.broken());
}

TEST_F(BombTest, ABreakWinsTheLevelAndSaysWhichDeviceDidIt) {
  rf::GameObject* record = makeRecord();
  bomb* b = makeBomb({0, 0, 0});
  Limb limb = makeLimb({0.5f, 0, 0}, "ragdoll", true, record);
  engine.frame();
  b->onCollisionEnter(touchBy(limb));
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "bomb");
}

// The cloud's scale when handed over is the size it must grow to, here 4, 6, 4, and it starts
// hidden.
class NukeTest : public HazardTest {
 protected:
  nukeBomb* nuke = nullptr;
  rf::GameObject* cloud = nullptr;
  NukeTest() {
    auto* g = rf::GameObject::create("nuke");
    g->addComponent<rf::SphereCollider>();
    g->addComponent<rf::MeshRenderer>();
    nuke = g->addComponent<nukeBomb>();
    cloud = rf::GameObject::create("cloud");
    cloud->transform().setLocalScale({4, 6, 4});
    cloud->setActive(false);
    nuke->blastObject = cloud;
  }
};

TEST_F(NukeTest, TheFirstTouchBreaksWideAndTheCloudGrowsToItsSizeInOneAndAHalfSeconds) {
  // At 80 units it is out of reach for an ordinary bomb's remote blast, which already misses at
  // 55.
  Limb far = makeLimb({80, 0, 0});
  Limb hand = makeLimb({0.3f, 0, 0});
  engine.frame();
  nuke->onCollisionEnter(touchBy(hand));
  EXPECT_TRUE(far.broken());
  EXPECT_TRUE(nuke->iscollided);
  EXPECT_FALSE(nuke->gameObject()->getComponent<rf::MeshRenderer>()->enabled()) << "no longer drawn";
  EXPECT_TRUE(nuke->gameObject()->getComponent<rf::SphereCollider>()->enabled()) << "its collider stays";
  EXPECT_TRUE(cloud->activeSelf());
  const float start = cloud->transform().localScale().x;
  EXPECT_LT(start, 1);
  runSeconds(0.75f);
  // Even growth would have brought x to 2 at half of the 1.5 s; more than 2.5 shows that most of
  // the growth comes early.
  const float mid = cloud->transform().localScale().x;
  EXPECT_GT(mid, 2.5f) << "swells fast, then settles";
  EXPECT_LT(mid, 4);
  // 0.75 s and 0.8 s make 1.55 s, just past the end, where the scale must equal the target
  // exactly.
  runSeconds(0.8f);
  EXPECT_EQ(cloud->transform().localScale(), rf::vec3(4, 6, 4));
}

TEST_F(NukeTest, ASecondTouchDoesNothing) {
  Limb hand = makeLimb({0.3f, 0, 0});
  engine.frame();
  nuke->onCollisionEnter(touchBy(hand));
  Limb late = makeLimb({2, 0, 0});
  // Hidden by hand so that a second discharge would give itself away by showing the cloud again.
  cloud->setActive(false);
  engine.frame();
  nuke->onCollisionEnter(touchBy(late));
  nuke->blastBomb();
  EXPECT_FALSE(late.broken());
  EXPECT_FALSE(cloud->activeSelf());
}

// One trigger object holds the list of crates and hides them all in a single call, with no blast
// involved.
TEST_F(HazardTest, CratesVanishTogetherOnAFiguresTouchOnly) {
  auto* g = rf::GameObject::create("tnt");
  g->addComponent<rf::BoxCollider>();
  auto* t = g->addComponent<tnts>();
  for (int i = 0; i < 3; ++i) t->tnt.emplace_back(rf::GameObject::create("crate"));
  Limb box = makeLimb({0, 2, 0}, "Untagged");
  Limb limb = makeLimb({0, 1, 0});
  engine.frame();
  t->onCollisionEnter(touchBy(box));
  for (auto& c : t->tnt) EXPECT_TRUE(c->activeSelf());
  t->onCollisionEnter(touchBy(limb));
  for (auto& c : t->tnt) EXPECT_FALSE(c->activeSelf());
}

}  // namespace
}  // namespace hazard_test
