/*
 * Pins the order in which an Engine calls the hooks of its behaviours, and how activation,
 * deferred destruction and lookups treat them. A Recorder writes each hook, prefixed with its tag,
 * to a log owned by the running fixture. Tests compare the whole log, so an extra or missing call
 * fails as surely as a misplaced one. Time passes only through engine.frame(), at 1/60 s a frame
 * against a fixed step of 0.02 s.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace {

// Points at the log of the current fixture, which owns it. A Recorder that gets a hook outside a
// LifecycleTest would write through a null or stale pointer.
std::vector<std::string>* g_log;

struct Recorder : rf::Behaviour {
  std::string tag = "r";
  void say(const char* what) { g_log->push_back(tag + "." + what); }
  void awake() override { say("awake"); }
  void onEnable() override { say("onEnable"); }
  void start() override { say("start"); }
  void fixedUpdate() override { say("fixedUpdate"); }
  void update() override { say("update"); }
  void lateUpdate() override { say("lateUpdate"); }
  void onDisable() override { say("onDisable"); }
  void onDestroy() override { say("onDestroy"); }
};

struct LifecycleTest : ::testing::Test {
  // Declared before the engine and so destroyed after it: hooks that run while the engine shuts
  // down still find the log.
  std::vector<std::string> log;
  rf::Engine engine;
  LifecycleTest() { g_log = &log; }
};

TEST_F(LifecycleTest, FrameOrderOnASmallScene) {
  engine.scenes().addScene("s", [](rf::Scene& s, std::string&) {
    auto* a = s.createObject("a")->addComponent<Recorder>();
    // Set after addComponent(), yet the log shows "a.awake": hooks wait until the builder has
    // returned.
    a->tag = "a";
    // Being a child of a, b comes after it in every phase. Each object gets awake and onEnable as
    // a pair, while start is held back until both are awake.
    auto* b = s.createObject("b", &a->transform())->addComponent<Recorder>();
    b->tag = "b";
    return true;
  });
  engine.scenes().loadScene("s");
  engine.frame();  // 1/60 s: no fixed step yet
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.awake", "a.onEnable", "b.awake", "b.onEnable", "a.start", "b.start",
                                      "a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));
  log.clear();
  engine.frame();  // 2/60 > 0.02: one fixed step before update
  EXPECT_EQ(log, (std::vector<std::string>{"a.fixedUpdate", "b.fixedUpdate", "a.update", "b.update",
                                           "a.lateUpdate", "b.lateUpdate"}));
}

TEST_F(LifecycleTest, EnableAndActiveSemantics) {
  auto* parent = rf::GameObject::create("p");
  auto* child = rf::GameObject::create("c", &parent->transform());
  parent->setActive(false);
  // Its own flag is on, but the inactive parent keeps the whole branch asleep.
  auto* r = child->addComponent<Recorder>();
  EXPECT_TRUE(log.empty()) << "no awake while the parent is inactive";
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  r->setEnabled(false);
  parent->setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"r.awake"})) << "awake runs for a disabled component";
  r->setEnabled(true);
  // The first frame brings start, but at 1/60 s no fixed step.
  engine.frame();
  // These four changes log at once, between frames. Disabling the component and deactivating its
  // parent look the same to it.
  r->setEnabled(false);
  r->setEnabled(true);
  parent->setActive(false);
  parent->setActive(true);
  engine.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.onEnable", "r.start", "r.update", "r.lateUpdate",
                                           "r.onDisable", "r.onEnable", "r.onDisable", "r.onEnable",
                                           "r.fixedUpdate", "r.update", "r.lateUpdate"}))
      << "start once; onEnable/onDisable on every change";
}

TEST_F(LifecycleTest, DeferredDestroyAndWeakRefs) {
  auto* g = rf::GameObject::create("g");
  auto* kid = rf::GameObject::create("k", &g->transform());
  auto* r = kid->addComponent<Recorder>();
  // These turn false once their object is gone, whereas the raw pointers above would dangle.
  rf::Ref<rf::GameObject> rg(g);
  rf::Ref<Recorder> rr(r);
  // Uses up awake, onEnable and start, so that the log below holds just the final frame.
  engine.frame();
  log.clear();
  // Names the parent alone; the Recorder sits on the child, so its log shows that the whole tree
  // goes.
  rf::destroy(g);
  EXPECT_TRUE(rg) << "destruction waits for the end of the frame";
  EXPECT_EQ(rf::GameObject::find("g"), nullptr) << "a doomed object is no longer found";
  engine.frame();
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rr);
  EXPECT_EQ(log, (std::vector<std::string>{"r.fixedUpdate", "r.update", "r.lateUpdate", "r.onDisable",
                                           "r.onDestroy"}))
      << "a doomed object still runs the rest of its frame";
}

TEST_F(LifecycleTest, FindByTagNameAndType) {
  auto* a = rf::GameObject::create("a");
  a->setTag("ground");
  auto* b = rf::GameObject::create("b");
  b->setTag("ground");
  b->addComponent<Recorder>();
  auto* c = rf::GameObject::create("c", &b->transform());
  c->addComponent<Recorder>();
  // Two objects carry the tag, and the one created first is returned.
  EXPECT_EQ(rf::GameObject::findWithTag("ground"), a);
  EXPECT_EQ(rf::GameObject::findGameObjectsWithTag("ground").size(), 2u);
  EXPECT_EQ(rf::GameObject::find("b/c"), c);
  EXPECT_EQ(rf::findObjectsOfType<Recorder>().size(), 2u);
  // Also hides c, which is a child of b, so both Recorders drop out of the search for active ones.
  b->setActive(false);
  EXPECT_EQ(rf::findObjectOfType<Recorder>(), nullptr) << "active only";
  EXPECT_EQ(rf::findObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(rf::GameObject::findGameObjectsWithTag("ground").size(), 1u);
}

}  // namespace
