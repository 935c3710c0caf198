/*
 * Checks what happens to objects as scenes load, fail to load and replace each other, then copying
 * and reparenting, and finally the maths, random and hashing helpers on their own. Scenes are
 * registered as builder functions that fill a Scene and return false to refuse it. loadNow() runs
 * such a builder at once, while the other loads wait for engine.frame(). A Holder component
 * carries references and a destruction counter, by which the tests see what was rewired and what
 * was destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/state_hasher.h"
#include "engine/core/world.h"

namespace {

struct Holder : rf::Behaviour {
  rf::Ref<rf::GameObject> target;
  rf::Ref<Holder> peer;
  std::vector<rf::Ref<rf::GameObject>> list;
  float speed = 1;
  int destroyed = 0;
  // Null unless a test is counting. It then points at a local of that test, which must reset it
  // before returning: the engine is destroyed after the test body, and its remaining Holders would
  // write through it.
  static int* destroyedCount;
  void onDestroy() override {
    if (destroyedCount) ++*destroyedCount;
  }
  // Lists the four fields that the template copy is checked for. The static counter belongs to no
  // single object and stays out.
  static void reflect(rf::TypeBuilder<Holder>& t) {
    t.field("target", &Holder::target)
        .field("peer", &Holder::peer)
        .field("list", &Holder::list)
        .field("speed", &Holder::speed);
  }
};
int* Holder::destroyedCount = nullptr;

struct ObjectsTest : ::testing::Test {
  // Runs again for each test on this fixture, so registering the same name repeatedly has to be
  // accepted.
  ObjectsTest() { rf::registerType<Holder>("Holder"); }
  rf::Engine engine;
};

TEST_F(ObjectsTest, PersistentObjectsSurviveASceneLoad) {
  int destroyed = 0;
  Holder::destroyedCount = &destroyed;
  auto build = [](const char* objName) {
    // Captures the pointer by value. The names are string literals, so it stays good however late
    // the scene is built.
    return [objName](rf::Scene& s, std::string&) {
      s.createObject(objName)->addComponent<Holder>();
      return true;
    };
  };
  engine.scenes().addScene("one", build("level thing"));
  engine.scenes().addScene("two", build("other thing"));
  ASSERT_TRUE(engine.scenes().loadNow("one"));
  auto* keeper = rf::GameObject::create("keeper");
  // Only the parent is marked as persistent below; the child has to move to the persistent scene
  // along with it.
  auto* kid = rf::GameObject::create("kid", &keeper->transform());
  rf::dontDestroyOnLoad(keeper);
  rf::Ref<rf::GameObject> levelThing(rf::GameObject::find("level thing"));
  ASSERT_TRUE(levelThing);

  engine.scenes().loadScene("two");
  EXPECT_TRUE(levelThing) << "a load takes effect on the next frame";
  engine.frame();
  EXPECT_FALSE(levelThing);
  // Exactly one: the Holder of the old scene. The one in "two" was built in the same frame and is
  // alive.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(rf::GameObject::find("keeper"), keeper);
  EXPECT_EQ(kid->scene(), &engine.scenes().persistentScene());
  EXPECT_NE(rf::GameObject::find("other thing"), nullptr);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "two");
  Holder::destroyedCount = nullptr;
}

TEST_F(ObjectsTest, RefusedSceneLeavesTheRunningOne) {
  engine.scenes().addScene("good", [](rf::Scene& s, std::string&) {
    s.createObject("a");
    return true;
  });
  engine.scenes().addScene("bad", [](rf::Scene& s, std::string& e) {
    // An object and a component already exist when the builder refuses, so the loader has to throw
    // away a half-filled scene, not just skip an empty one.
    s.createObject("half built")->addComponent<Holder>();
    e = "bad.yaml:3:5: field 'speeed': unknown field";
    return false;
  });
  ASSERT_TRUE(engine.scenes().loadNow("good"));
  EXPECT_FALSE(engine.scenes().loadNow("bad"));
  // The builder's text comes through unchanged, file position included.
  EXPECT_EQ(engine.scenes().lastError(), "bad.yaml:3:5: field 'speeed': unknown field");
  EXPECT_EQ(engine.scenes().activeScene()->name(), "good");
  EXPECT_NE(rf::GameObject::find("a"), nullptr);
  EXPECT_EQ(rf::GameObject::find("half built"), nullptr);
}

TEST_F(ObjectsTest, AsyncLoadCompletesOnALaterFrame) {
  // The comma expression creates the object, drops the pointer and returns true.
  engine.scenes().addScene("next", [](rf::Scene& s, std::string&) { return s.createObject("n"), true; });
  auto op = engine.scenes().loadSceneAsync("next");
  engine.frame();
  // One frame is not enough for an asynchronous load, unlike loadScene(), which is through after
  // one.
  EXPECT_FALSE(op->isDone);
  engine.frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "next");
}

TEST_F(ObjectsTest, AReplacedOrBadLoadEndsAsFailedAndIsReported) {
  engine.scenes().addScene("one", [](rf::Scene& s, std::string&) { return s.createObject("1"), true; });
  engine.scenes().addScene("two", [](rf::Scene& s, std::string&) { return s.createObject("2"), true; });
  std::vector<std::string> failed;
  engine.scenes().onLoadFailed = [&](const std::string& what, const std::string&) { failed.push_back(what); };
  auto first = engine.scenes().loadSceneAsync("one");
  auto second = engine.scenes().loadSceneAsync("two");
  // The second request alone ends the first, before any frame has run.
  EXPECT_TRUE(first->isDone && first->failed) << "nobody waits for ever on a replaced load";
  engine.frame();
  engine.frame();
  EXPECT_TRUE(second->isDone && !second->failed);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "two");

  // Two scenes are registered, so 0 and 1 are the valid indices, and both 99 and -1 fall outside.
  engine.scenes().loadScene(99);
  auto bad = engine.scenes().loadSceneAsync(-1);
  EXPECT_TRUE(bad->isDone && bad->failed);
  // Bad indices are reported as "#" and the number. The replaced load is absent from the list: it
  // is marked as failed but not passed to the callback.
  EXPECT_EQ(failed, (std::vector<std::string>{"#99", "#-1"}));
  EXPECT_NE(engine.scenes().lastError().find("build index -1"), std::string::npos);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "two");
}

TEST_F(ObjectsTest, TemplateCopyRemapsInternalReferences) {
  auto* root = rf::GameObject::create("figure");
  auto* arm = rf::GameObject::create("arm", &root->transform());
  auto* outside = rf::GameObject::create("outside");
  auto* h = root->addComponent<Holder>();
  auto* armH = arm->addComponent<Holder>();
  // References to an object, to a component and in a list are covered, and the list mixes one
  // target inside the tree with one outside.
  h->target = arm;
  h->peer = armH;
  h->list = {arm, outside};
  h->speed = 7;
  arm->transform().setLocalPosition({1, 2, 3});

  auto* copy = rf::instantiate(root);
  EXPECT_EQ(copy->name(), "figure(Clone)");
  auto* ch = copy->getComponent<Holder>();
  // Found by its plain name: the "(Clone)" suffix goes on the root alone.
  auto* copyArm = copy->transform().find("arm")->gameObject();
  EXPECT_EQ(ch->target.get(), copyArm);
  EXPECT_EQ(ch->peer.get(), copyArm->getComponent<Holder>());
  EXPECT_EQ(ch->list[0].get(), copyArm);
  EXPECT_EQ(ch->list[1].get(), outside) << "references outside the tree stay";
  EXPECT_EQ(ch->speed, 7);
  EXPECT_EQ(copyArm->transform().localPosition(), rf::vec3(1, 2, 3));
}

TEST_F(ObjectsTest, ReparentingKeepsTheWorldPose) {
  auto* a = rf::GameObject::create("a");
  auto* b = rf::GameObject::create("b");
  a->transform().setPosition({10, 0, 0});
  // Moved and turned, so the child needs a new local pose to stay put. Its offset of (-9, 2, 3)
  // becomes (-3, 2, -9) in the parent's axes.
  a->transform().setEulerAngles({0, 90, 0});
  b->transform().setPosition({1, 2, 3});
  auto v = b->transform().version();
  b->transform().setParent(&a->transform());
  EXPECT_NE(b->transform().version(), v);
  rf::vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  // Taken again, as the reparenting has already changed it. Versions are compared only for being
  // different.
  v = b->transform().version();
  a->transform().setPosition({0, 0, 0});
  EXPECT_NE(b->transform().version(), v) << "an ancestor's move shows in the version";
}

TEST(MathTest, EulerRows) {
  struct Row {
    rf::vec3 euler, in, out;
  };
  const Row rows[] = {
      {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},  // forward turns back
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // forward turns down
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // forward turns right
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // right turns up
  };
  for (const Row& r : rows) {
    rf::vec3 got = rf::math::euler(r.euler) * r.in;
    EXPECT_NEAR(glm::distance(got, r.out), 0, 1e-5) << r.euler.x << "," << r.euler.y << "," << r.euler.z;
  }
  // Readback is 0..360 and round-trips.
  for (rf::vec3 e : {rf::vec3(10, 20, 30), rf::vec3(-10, 0, 0), rf::vec3(45, 300, 170), rf::vec3(0, 0, 0)}) {
    // The angles may come back as another triple for the same rotation, so the two rotations are
    // compared below and not the numbers. -10, for one, returns as 350.
    rf::vec3 back = rf::math::eulerAngles(rf::math::euler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0);
      EXPECT_LT(back[i], 360);
    }
    EXPECT_LT(rf::math::angle(rf::math::euler(back), rf::math::euler(e)), 1e-2);
  }
  EXPECT_NEAR(rf::math::eulerAngles(rf::math::euler(-10, 0, 0)).x, 350, 1e-3);
}

TEST(MathTest, LookRotationAndNormalisation) {
  rf::quat q = rf::math::lookRotation({1, 0, 0});
  EXPECT_NEAR(glm::distance(q * rf::vec3(0, 0, 1), rf::vec3(1, 0, 0)), 0, 1e-5);
  // With up (0, 1, 0) and forward (1, 0, 0), the cross product is (0, 0, -1).
  EXPECT_NEAR(glm::distance(q * rf::vec3(1, 0, 0), rf::vec3(0, 0, -1)), 0, 1e-5) << "x = up x forward";
  // The two lengths lie on either side of the cutoff: 0.000009 counts as zero and gives a zero
  // vector, while 0.00002 is scaled up to length 1.
  EXPECT_EQ(rf::math::normalizeSafe(rf::vec3(0.000009f, 0, 0)), rf::vec3(0));
  EXPECT_NEAR(rf::math::normalizeSafe(rf::vec3(0.00002f, 0, 0)).x, 1, 1e-5);
}

TEST(MathTest, InsideUnitSphereStaysInside) {
  // A fixed seed, so a failure comes back with the same thousand points.
  rf::Random::seed(3);
  for (int i = 0; i < 1000; ++i) EXPECT_LE(glm::length(rf::Random::insideUnitSphere()), 1.0f);
}

// The state hash is plain FNV-1a 64 over bytes, so hashes from any build compare; floats
// go in by their bit patterns, least significant byte first.
TEST(StateHasherTest, IsFnv1a64OverLittleEndianBytes) {
  auto bytes = [](std::string_view text) {
    rf::StateHasher h;
    for (char c : text) h.addByte(static_cast<uint8_t>(c));
    return h.value();
  };
  // With no bytes added, the hash is FNV's 64-bit offset basis.
  EXPECT_EQ(rf::StateHasher().value(), 0xcbf29ce484222325ull);
  EXPECT_EQ(bytes("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(bytes("foobar"), 0x85944171f73967e8ull);

  rf::StateHasher one, pattern;
  one.add(1.0f);
  // The bits of 1.0f are 0x3f800000, so the two zero bytes go in first.
  for (uint8_t b : {0x00, 0x00, 0x80, 0x3f}) pattern.addByte(b);
  EXPECT_EQ(one.value(), pattern.value());
  rf::StateHasher zero, negativeZero;
  // The two zeros compare equal as floats but differ in the sign bit.
  zero.add(0.0f);
  negativeZero.add(-0.0f);
  EXPECT_NE(zero.value(), negativeZero.value()) << "bits, not values";
}

}  // namespace
