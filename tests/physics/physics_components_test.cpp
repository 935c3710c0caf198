// The component layer: Rigidbody, colliders, joints and constant force on
// objects of a small scene, stepped by the engine's frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/state_probe.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace {

using rf::GameObject;
using rf::vec3;

// Records the physics callbacks its object receives.
struct Listener : rf::Behaviour {
  // Names are copied as strings, so an entry can still be read after the objects it speaks of are
  // destroyed. Trigger entries leave object empty and impulse 0, since a trigger callback brings
  // just the other collider.
  struct Entry {
    std::string what;
    std::string other;      // the other collider's object
    std::string otherBody;  // the other side's body object ("" when static)
    std::string object;     // Collision.gameObject
    float impulse = 0;
  };
  std::vector<Entry> log;
  // An optional hook for tests that change the scene from inside a callback. It is left empty
  // elsewhere, and onTriggerEnter checks for that before calling it.
  std::function<void(Listener&, rf::Collider&)> onEnter;

  void onCollisionEnter(const rf::Collision& c) override { add("collisionEnter", c); }
  void onCollisionExit(const rf::Collision& c) override { add("collisionExit", c); }
  // The entry is logged before the hook runs, because the hook may destroy the collider's object
  // and its name could not be read afterwards. For the same reason nothing touches c after the
  // hook.
  void onTriggerEnter(rf::Collider& c) override {
    log.push_back({"triggerEnter", c.gameObject()->name(), body(c), "", 0});
    if (onEnter) onEnter(*this, c);
  }
  void onTriggerStay(rf::Collider& c) override {
    log.push_back({"triggerStay", c.gameObject()->name(), body(c), "", 0});
  }
  void onTriggerExit(rf::Collider& c) override {
    log.push_back({"triggerExit", c.gameObject()->name(), body(c), "", 0});
  }

  // An empty other matches every object, so count("triggerEnter") totals all entries of that kind.
  // The totals run over the listener's whole life: an object that enters, leaves and enters again
  // counts 2.
  int count(const std::string& what, const std::string& other = "") const {
    int n = 0;
    for (auto& e : log) n += e.what == what && (other.empty() || e.other == other);
    return n;
  }

 private:
  static std::string body(rf::Collider& c) {
    return c.attachedRigidbody() ? c.attachedRigidbody()->gameObject()->name() : "";
  }
  // Keeps the length of the impulse and drops its direction, so both sides of a contact can be
  // compared by size. The other side's body may be null (static), but its collider and the
  // Collision's gameObject are used without a check.
  void add(const char* what, const rf::Collision& c) {
    log.push_back({what, c.collider->gameObject()->name(),
                   c.rigidbody ? c.rigidbody->gameObject()->name() : "", c.gameObject->name(),
                   glm::length(c.impulse)});
  }
};

// Googletest builds a new fixture for each test, so every test starts with an engine of its own.
// The helpers create objects without naming an engine and leave the stepping to the test.
struct Components : ::testing::Test {
  rf::Engine engine;
  Components() { rf::registerPhysicsTypes(); }

  // The position is set after parenting and is a world position: a child asked for at y 1.5 under
  // a parent at y 2 hangs 0.5 below it.
  GameObject* object(const std::string& name, vec3 pos, GameObject* parent = nullptr) {
    GameObject* g = GameObject::create(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(pos);
    return g;
  }
  // The box is 1 thick and centred at y -0.5, so its top is at y 0 and resting heights read
  // directly: a ball of radius 0.25 rests at y 0.25. With no Rigidbody it is static.
  GameObject* ground() {
    GameObject* g = object("ground", vec3(0, -0.5f, 0));
    g->addComponent<rf::BoxCollider>()->setSize(vec3(100, 1, 100));
    g->setTag("ground");
    return g;
  }
  GameObject* ball(const std::string& name, vec3 pos, float radius = 0.25f) {
    GameObject* g = object(name, pos);
    g->addComponent<rf::Rigidbody>();
    g->addComponent<rf::SphereCollider>()->setRadius(radius);
    return g;
  }
  // Counts 60 frames to the second. The added half rounds to the nearest frame, so a product that
  // lands just under a whole number does not lose one: 1.5 s gives 90 frames, 0.1 s gives 6.
  void seconds(float s) { engine.runFrames(int(s * 60.0f + 0.5f)); }
};

// A scene's simulation starts afresh at its load: played again after another scene's
// bodies have come and gone, a pile of boxes moves to the same bits as the first time
// (the physics server's pair cache, broadphase, manifolds and slots start anew).
TEST_F(Components, AScenePlayedAgainAfterAnotherMovesExactlyAlike) {
  // The builder runs at each load, so both plays of the pile start from the same layout. Boxes
  // fill columns, then layers, each with its own turn: box 11 stands at x 2.1, y 2.6, z 0.6,
  // turned by 2.2 radians. The uneven turns and the ball thrown in make many changing contacts,
  // where a difference in solving order would show.
  engine.scenes().addScene("pile", [this](rf::Scene&, std::string&) {
    ground();
    for (int i = 0; i < 12; ++i) {
      GameObject* box = object("box" + std::to_string(i), vec3(0.7f * float(i % 4), 0.5f + 1.05f * float(i / 4), 0.3f * float(i % 3)));
      box->transform().setRotation(glm::angleAxis(0.2f * float(i), glm::normalize(vec3(1, 2, 3))));
      box->addComponent<rf::Rigidbody>();
      box->addComponent<rf::BoxCollider>();
    }
    ball("ball", vec3(-3, 2, 0))->getComponent<rf::Rigidbody>()->setVelocity(vec3(12, 2, 0));
    return true;
  });
  engine.scenes().addScene("other", [this](rf::Scene&, std::string&) {
    ground();
    for (int i = 0; i < 30; ++i) ball("b" + std::to_string(i), vec3(0.3f * float(i % 7), 1 + 0.6f * float(i), 0.1f * float(i % 5)));
    return true;
  });
  // Load, run a fixed number of frames, then hash. Hashes are compared for equality, so there is
  // no tolerance: the frame count must be the same for both plays.
  auto play = [&](const char* scene) {
    EXPECT_TRUE(engine.scenes().loadNow(scene));
    engine.runFrames(150);
    return rf::hashSimulatedState(engine);
  };
  const uint64_t first = play("pile");
  play("other");
  for (int i : {4, 1, 17, 9, 22}) rf::destroy(GameObject::find("b" + std::to_string(i)));  // slots freed out of order
  // rf::destroy takes effect later, in the frame loop, so these frames let the five balls really
  // go before the pile is loaded again.
  engine.runFrames(20);
  EXPECT_EQ(play("pile"), first);
}

TEST_F(Components, ADynamicBodyWritesItsPoseAndATransformMoveTeleportsIt) {
  GameObject* b = ball("ball", vec3(0, 100, 0));
  seconds(1.0f);
  // There is no ground here, so the ball falls freely: g t² / 2 is about 4.9 m in the first
  // second. The tolerance leaves room for the error of stepping in finite time steps.
  EXPECT_NEAR(100.0f - b->transform().position().y, 0.5f * 9.81f, 0.1f);
  auto* rb = b->getComponent<rf::Rigidbody>();
  float speed = rb->velocity().y;
  b->transform().setPosition(vec3(20, 50, 0));
  // Physics moves in fixed steps of 0.02 s, longer than a frame of 1/60 s, so a single frame may
  // hold no step. Two frames span 0.033 s and hold at least one.
  engine.frame();
  engine.frame();
  EXPECT_NEAR(b->transform().position().x, 20.0f, 1e-4f) << "teleported, no sideways velocity";
  EXPECT_LT(b->transform().position().y, 50.0f);
  EXPECT_LT(rb->velocity().y, speed) << "a teleport keeps the velocity";
}

TEST_F(Components, CentreOfMassReadsBackAsSetOnAScaledObject) {
  GameObject* g = object("scaled", vec3(0, 10, 0));
  g->transform().setLocalScale(vec3(2));
  auto* rb = g->addComponent<rf::Rigidbody>();
  rb->setUseGravity(false);
  g->addComponent<rf::BoxCollider>()->setCenter(vec3(0, 0.5f, 0));
  engine.frame();
  // The collider's centre is in local units: 0.5 at scale 2 is 1.0 here. A centre of mass set by
  // hand is not scaled, so the 0.3 below reads back as 0.3, both on the body and as an offset in
  // the world.
  EXPECT_NEAR(rb->centerOfMass().y, 1.0f, 1e-4f) << "follows the scaled collider";
  rb->setCenterOfMass(vec3(0.3f, 0, 0));
  engine.frame();
  EXPECT_NEAR(rb->centerOfMass().x, 0.3f, 1e-4f);
  EXPECT_NEAR(rb->worldCenterOfMass().x - g->transform().position().x, 0.3f, 1e-4f);
}

TEST_F(Components, AChildColliderWithoutABodyReportsItsAncestorsBody) {
  GameObject* g = ground();
  auto* groundLog = g->addComponent<Listener>();
  GameObject* foot = object("foot", vec3(0, 2, 0));
  auto* rb = foot->addComponent<rf::Rigidbody>();
  foot->addComponent<rf::SphereCollider>()->setRadius(0.2f);
  auto* footLog = foot->addComponent<Listener>();
  // The tip's underside starts at y 1.35 and the foot's sphere ends at y 1.8, so the child part
  // lands first and holds the foot clear of the ground. All the contacts therefore come from the
  // collider without a body of its own.
  GameObject* tip = object("foot.l.last", vec3(0, 1.5f, 0), foot);
  auto* tipCollider = tip->addComponent<rf::BoxCollider>();
  tipCollider->setSize(vec3(0.3f));
  auto* tipLog = tip->addComponent<Listener>();

  // Asked before any frame has run: the search up through the parents does not wait for a physics
  // step.
  EXPECT_EQ(tipCollider->attachedRigidbody(), rb);
  seconds(1.5f);
  EXPECT_NEAR(tip->transform().position().y, 0.15f, 0.05f) << "the child part carries the body";
  ASSERT_EQ(groundLog->count("collisionEnter", "foot.l.last"), 1);
  for (auto& e : groundLog->log)
    if (e.what == "collisionEnter") {
      EXPECT_EQ(e.otherBody, "foot");
      EXPECT_EQ(e.object, "foot") << "the contact names the body's object";
    }
  EXPECT_EQ(tipLog->count("collisionEnter", "ground"), 1) << "the child collider's object hears it";
  EXPECT_EQ(footLog->count("collisionEnter", "ground"), 1) << "and so does the body's object";

  // Removing the body makes the child part static where it is.
  rf::destroy(rb);
  engine.frame();
  EXPECT_EQ(tipCollider->attachedRigidbody(), nullptr);
}

TEST_F(Components, TriggerOnAKinematicObjectMovedByItsTransformEntersAndExitsOnce) {
  GameObject* b = ball("ball", vec3(0, 1, 0));
  b->getComponent<rf::Rigidbody>()->setUseGravity(false);
  auto* ballLog = b->addComponent<Listener>();
  GameObject* volume = object("volume", vec3(-5, 1, 0));
  volume->addComponent<rf::Rigidbody>()->setIsKinematic(true);
  volume->addComponent<rf::BoxCollider>()->setIsTrigger(true);
  auto* volumeLog = volume->addComponent<Listener>();
  // Carries the volume from x -5 to x 5, right through the ball at 0. At 0.1 a frame the overlap
  // lasts several steps, which gives the stay events, and it ends far enough away for the exit to
  // have come.
  for (int i = 0; i <= 100; ++i) {
    volume->transform().setPosition(vec3(-5.0f + 0.1f * i, 1, 0));
    engine.frame();
  }
  EXPECT_EQ(ballLog->count("triggerEnter", "volume"), 1);
  EXPECT_EQ(ballLog->count("triggerExit", "volume"), 1);
  EXPECT_EQ(volumeLog->count("triggerEnter", "ball"), 1);
  EXPECT_EQ(volumeLog->count("triggerExit", "ball"), 1);
  EXPECT_GT(volumeLog->count("triggerStay", "ball"), 3);
  EXPECT_NEAR(b->transform().position().x, 0.0f, 1e-4f) << "a trigger does not push";
}

TEST_F(Components, AKinematicBodyFollowingItsTransformPushesDynamicOnes) {
  ground();
  GameObject* pusher = object("pusher", vec3(-2, 0.5f, 0));
  pusher->addComponent<rf::Rigidbody>()->setIsKinematic(true);
  pusher->addComponent<rf::BoxCollider>();
  GameObject* b = ball("ball", vec3(0, 0.25f, 0));
  // The last position is -2 + 0.05 * 59 = 0.95, well past where the ball began, so the ball can
  // end beyond 0.8 by being driven ahead of the box.
  for (int i = 0; i < 60; ++i) {
    pusher->transform().setPosition(vec3(-2.0f + 0.05f * i, 0.5f, 0));
    engine.frame();
  }
  EXPECT_GT(b->transform().position().x, 0.8f);
}

TEST_F(Components, DisablingOrDestroyingAColliderDeliversItsEndEvents) {
  GameObject* volume = object("volume", vec3(0, 0, 0));
  auto* box = volume->addComponent<rf::BoxCollider>();
  box->setIsTrigger(true);
  box->setSize(vec3(4));
  auto* volumeLog = volume->addComponent<Listener>();
  GameObject* a = ball("a", vec3(0, 0, 0));
  GameObject* b = ball("b", vec3(1, 0, 0));
  // Kinematic bodies do not fall, so both stay within the volume, which reaches 2 to each side,
  // until the test takes them out.
  a->getComponent<rf::Rigidbody>()->setIsKinematic(true);
  b->getComponent<rf::Rigidbody>()->setIsKinematic(true);
  engine.runFrames(3);
  ASSERT_EQ(volumeLog->count("triggerEnter"), 2);

  // No frame runs before the check below, so the exit has to be delivered inside setActive itself.
  // The destroyed ball b differs: its exit is looked for after a frame.
  a->setActive(false);  // exit delivered at once
  EXPECT_EQ(volumeLog->count("triggerExit", "a"), 1);
  rf::destroy(b);
  engine.frame();
  EXPECT_EQ(volumeLog->count("triggerExit", "b"), 1) << "the volume hears the destroyed one leave";

  a->setActive(true);
  engine.runFrames(2);
  // Two entries in all: the first one and the return. The exit count below adds up in the same
  // way.
  EXPECT_EQ(volumeLog->count("triggerEnter", "a"), 2) << "active again, it enters again";
  box->setEnabled(false);
  EXPECT_EQ(volumeLog->count("triggerExit", "a"), 2) << "disabling the volume ends its overlaps too";
}

TEST_F(Components, EventsKeepFlowingWhenACallbackDeactivatesOrDestroysObjects) {
  GameObject* volume = object("volume", vec3(0, 0, 0));
  auto* box = volume->addComponent<rf::BoxCollider>();
  box->setIsTrigger(true);
  box->setSize(vec3(2));
  auto* volumeLog = volume->addComponent<Listener>();
  // Three ways of losing an object while the step's events are still being handed out: switched
  // off, destroyed later, destroyed at once. The test for c comes last because other must not be
  // read once its object is gone. Ball d is left alone, to show that events go on for the rest.
  volumeLog->onEnter = [](Listener&, rf::Collider& other) {
    if (other.gameObject()->name() == "a") other.gameObject()->setActive(false);
    if (other.gameObject()->name() == "b") rf::destroy(other.gameObject());
    if (other.gameObject()->name() == "c") rf::destroyImmediate(other.gameObject());
  };
  // All four start at the same point inside the volume, so their entries fall in one step and the
  // hook acts with others still waiting.
  for (const char* n : {"a", "b", "c", "d"}) {
    GameObject* g = ball(n, vec3(0, 0, 0), 0.1f);
    g->getComponent<rf::Rigidbody>()->setUseGravity(false);
  }
  engine.runFrames(3);
  EXPECT_EQ(volumeLog->count("triggerEnter"), 4) << "every entry of the step is delivered";
  EXPECT_EQ(volumeLog->count("triggerExit", "a"), 1);
  EXPECT_EQ(volumeLog->count("triggerExit", "b"), 1);
  EXPECT_EQ(volumeLog->count("triggerExit", "c"), 0) << "gone at once: nothing left to name in an exit";
  EXPECT_EQ(volumeLog->count("triggerExit", "d"), 0);
  EXPECT_GT(volumeLog->count("triggerStay", "d"), 0);
}

TEST_F(Components, ContactImpulseIsReadOnCollisionEnter) {
  std::vector<float> impulses;
  for (float height : {0.5f, 2.0f, 8.0f}) {
    // Each height gets its own engine, so one drop leaves nothing behind for the next. The objects
    // created from here on are stepped by it, not by the fixture's engine.
    rf::Engine e;
    GameObject* g = GameObject::create("ground");
    g->transform().setPosition(vec3(0, -0.5f, 0));
    g->addComponent<rf::BoxCollider>()->setSize(vec3(100, 1, 100));
    auto* log = g->addComponent<Listener>();
    GameObject* limb = GameObject::create("limb");
    // The capsule lies flat with radius 0.3, so adding 0.3 puts its lowest point exactly height
    // above the ground.
    limb->transform().setPosition(vec3(0, height + 0.3f, 0));
    limb->addComponent<rf::Rigidbody>()->setMass(3.0f);
    auto* cap = limb->addComponent<rf::CapsuleCollider>();
    cap->setRadius(0.3f);
    cap->setHeight(1.2f);
    cap->setDirection(0);
    e.runFrames(200);
    ASSERT_GE(log->count("collisionEnter", "limb"), 1) << height;
    // The first entry is the first landing. A bounce may log later entries with smaller impulses,
    // so the front is taken and not the last.
    impulses.push_back(log->log.front().impulse);
  }
  EXPECT_LT(impulses[0], impulses[1]);
  EXPECT_LT(impulses[1], impulses[2]);
  // From 8 m the limb lands at sqrt(2 * 9.81 * 8), about 12.5 m/s, and stopping 3 kg takes about
  // 37.6. The bound of 33 leaves some room below that.
  EXPECT_GT(impulses[2], 3.0f * 11.0f) << "about m * sqrt(2 g h)";
}

TEST_F(Components, JointComponentWaitsForItsConnectedBodyAndFreesAtRunTime) {
  rf::Physics::setGravity(vec3(0));
  GameObject* a = ball("a", vec3(0, 0, 0));
  auto* joint = a->addComponent<rf::ConfigurableJoint>();
  joint->setXMotion(rf::JointMotion::Locked);
  joint->setYMotion(rf::JointMotion::Locked);
  joint->setZMotion(rf::JointMotion::Locked);
  GameObject* b = object("b", vec3(1, 0, 0));
  // Switched off before its components are added, so the joint is given a connected body that is
  // not yet in the simulation.
  b->setActive(false);
  b->addComponent<rf::SphereCollider>()->setRadius(0.25f);
  auto* rbB = b->addComponent<rf::Rigidbody>();
  joint->setConnectedBody(rbB);
  EXPECT_FALSE(joint->handle()) << "no joint while the connected body is inactive";
  b->setActive(true);
  engine.frame();
  engine.frame();
  ASSERT_TRUE(joint->handle());

  // Pulls the balls apart with equal and opposite accelerations, which do not depend on mass, so
  // the pair's middle stays put and gap() shows what the joint allows.
  auto pull = [&] {
    for (int i = 0; i < 30; ++i) {
      a->getComponent<rf::Rigidbody>()->addForce(vec3(-20, 0, 0), rf::ForceMode::Acceleration);
      rbB->addForce(vec3(20, 0, 0), rf::ForceMode::Acceleration);
      engine.frame();
    }
  };
  auto gap = [&] { return glm::length(b->transform().position() - a->transform().position()); };
  pull();
  EXPECT_NEAR(gap(), 1.0f, 0.05f);
  // The limits are freed on the live joint. The same pull that left the gap at 1.0 while locked
  // must now open it past 2.
  joint->setXMotion(rf::JointMotion::Free);
  joint->setYMotion(rf::JointMotion::Free);
  joint->setZMotion(rf::JointMotion::Free);
  pull();
  EXPECT_GT(gap(), 2.0f);
  rf::destroy(joint);
  engine.frame();
  // The count of joints in the physics world itself must be zero: destroying the component has to
  // remove the joint it made there.
  EXPECT_FALSE(engine.system<rf::PhysicsSystem>().world().stats().joints);
}

TEST_F(Components, ConstantForceActsEveryStep) {
  rf::Physics::setGravity(vec3(0));
  GameObject* b = ball("ball", vec3(0, 0, 0));
  b->getComponent<rf::Rigidbody>()->setMass(2.0f);
  b->addComponent<rf::ConstantForce>()->force = vec3(0, 0, 4);
  seconds(1.0f);
  // The second holds 50 fixed steps, each adding 2 * 0.02 = 0.04 m/s. The tolerance is far below
  // that, so one step skipped or applied twice would fail.
  EXPECT_NEAR(b->getComponent<rf::Rigidbody>()->velocity().z, 2.0f, 1e-3f) << "a = F / m for 1 s";
}

// What outside pushes gave a body so far, as the speed and spin they would have given
// it alone: each force mode by its own measure, a force for one fixed step; nothing
// for a kinematic body.
TEST_F(Components, APushIsCountedAsTheSpeedAndSpinItWouldGive) {
  rf::Physics::setGravity(vec3(0));
  rf::Rigidbody* rb = ball("ball", vec3(0, 0, 0))->getComponent<rf::Rigidbody>();
  rb->setMass(2.0f);
  // Lets the body come into the simulation first. With no push given, the count must still be
  // zero.
  seconds(0.1f);
  EXPECT_EQ(rb->pushedSpeed(), 0.0f);
  struct Case {
    rf::ForceMode mode;
    float speed;  // of a push of 4
  };
  float total = 0;
  // With mass 2 the pushes of 4 are worth 0.04, 0.08, 2 and 4 m/s, so the running total goes 0.04,
  // 0.12, 2.12, 6.12. No frame runs in between: a push is counted when it is made, not when it is
  // simulated.
  for (const Case c : {Case{rf::ForceMode::Force, 4 * 0.02f / 2}, Case{rf::ForceMode::Acceleration, 4 * 0.02f},
                       Case{rf::ForceMode::Impulse, 4 / 2.0f}, Case{rf::ForceMode::VelocityChange, 4}}) {
    rb->addForce(vec3(0, 4, 0), c.mode);
    total += c.speed;
    EXPECT_NEAR(rb->pushedSpeed(), total, 1e-5f) << int(c.mode);
  }
  // Read before the body turns kinematic. A solid sphere of mass 2 and radius 0.25 has 0.4 * 2 *
  // 0.0625 = 0.05 about each axis, so the torque impulse of 0.5 is worth about 10 rad/s.
  const vec3 inertia = rb->inertiaTensor();
  rb->addTorque(vec3(0.5f, 0, 0), rf::ForceMode::Impulse);
  EXPECT_NEAR(rb->pushedSpin(), 0.5f / inertia.x, 1e-3f);
  rb->setIsKinematic(true);
  rb->addForce(vec3(0, 4, 0), rf::ForceMode::VelocityChange);
  EXPECT_NEAR(rb->pushedSpeed(), total, 1e-5f) << "a kinematic body ignores pushes";
}

TEST_F(Components, QueriesReturnComponents) {
  GameObject* g = ground();
  GameObject* a = ball("a", vec3(0, 3, 0));
  // The centres are about 0.522 apart and the radii add up to 0.5, so the balls just miss and do
  // not push each other aside before the queries.
  GameObject* b = ball("b", vec3(0.15f, 3.5f, 0));  // above a, not overlapping it
  b->setLayer(rf::Physics::ignoreRaycastLayer);
  GameObject* t = object("t", vec3(0, 4, 0));
  t->addComponent<rf::SphereCollider>()->setIsTrigger(true);
  engine.runFrames(2);  // a layer change reaches physics at the next step
  std::vector<rf::Collider*> found = rf::Physics::overlapSphere(vec3(0, 3, 0), 1.2f);
  // The overlap query takes in the trigger and the ball on the Ignore Raycast layer as well. The
  // ground is 3 below the centre and out of reach. The order checked below is both that of
  // creation and that of distance.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->gameObject(), a);
  EXPECT_EQ(found[1]->gameObject(), b);
  EXPECT_EQ(found[2]->gameObject(), t);

  rf::Physics::setQueriesHitTriggers(false);
  rf::RaycastHit hit;
  // Without triggers the ray passes through t. At x 0.1 the surface of b is at about y 3.74 and
  // that of a at about 3.23, so b is met first when all layers are asked for.
  ASSERT_TRUE(rf::Physics::raycast(vec3(0.1f, 10, 0), vec3(0, -1, 0), hit, 100.0f, rf::Physics::allLayers));
  EXPECT_EQ(hit.collider->gameObject(), b) << "b's top is higher here";
  ASSERT_TRUE(rf::Physics::raycast(vec3(0.1f, 10, 0), vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), a) << "b is on the Ignore Raycast layer";
  EXPECT_EQ(hit.rigidbody, a->getComponent<rf::Rigidbody>());
  EXPECT_EQ(hit.transform(), &a->transform());

  // Just this pair is ignored: a drops through the ground, while b, with the same kind of
  // collider, still lands on it.
  rf::Physics::ignoreCollision(a->getComponent<rf::Collider>(), g->getComponent<rf::Collider>());
  EXPECT_TRUE(
      rf::Physics::getIgnoreCollision(a->getComponent<rf::Collider>(), g->getComponent<rf::Collider>()));
  seconds(2.0f);
  EXPECT_LT(a->transform().position().y, -1.0f) << "falls through the ground it ignores";
  EXPECT_GT(b->transform().position().y, 0.0f);
}

TEST_F(Components, TypesAreRegisteredWithSceneFieldNamesAndReflectedWritesApply) {
  // The names a scene file may use for each type. A type may have more fields than are listed,
  // since the loop looks up each listed name and does not compare the whole set.
  struct Expect {
    const char* type;
    std::vector<const char*> fields;
  } expected[] = {
      {"Rigidbody", {"mass", "drag", "angularDrag", "isKinematic", "useGravity", "constraints"}},
      {"BoxCollider", {"center", "size", "isTrigger", "friction", "bounciness"}},
      {"SphereCollider", {"center", "radius", "isTrigger"}},
      {"CapsuleCollider", {"center", "radius", "height", "direction", "isTrigger"}},
      {"MeshCollider", {"mesh", "convex", "isTrigger"}},
      {"ConfigurableJoint",
       {"connectedBody", "anchor", "axis", "secondaryAxis", "xMotion", "yMotion", "zMotion", "angularXMotion",
        "angularYMotion", "angularZMotion", "linearLimit", "lowAngularXLimit", "highAngularXLimit",
        "angularYLimit", "angularZLimit"}},
      {"ConstantForce", {"force", "relativeForce", "torque", "relativeTorque"}},
  };
  for (const Expect& e : expected) {
    // A missing type stops the test here, as the field lookups below go through the pointer.
    const rf::TypeInfo* t = rf::findType(e.type);
    ASSERT_NE(t, nullptr) << e.type;
    for (const char* f : e.fields) EXPECT_NE(t->field(f), nullptr) << e.type << "." << f;
  }

  // A field written through reflection after the body exists takes effect.
  rf::Physics::setGravity(vec3(0));
  GameObject* g = object("g", vec3(0));
  const rf::TypeInfo* rbType = rf::findType("Rigidbody");
  rf::Component* rb = g->addComponent(*rbType);
  g->addComponent(*rf::findType("SphereCollider"));
  ASSERT_TRUE(rbType->field("mass")->set(*rb, rf::Value(4.0)));
  engine.frame();
  engine.frame();
  // The cast holds because the component was created from the type registered as Rigidbody.
  auto* body = static_cast<rf::Rigidbody*>(rb);
  body->addForce(vec3(8, 0, 0), rf::ForceMode::Impulse);
  engine.frame();
  engine.frame();
  // The impulse of 8 over the written mass of 4 gives 2 m/s. Had the write reached the component
  // but not the simulated body, mass() would still read 4 and this speed would be off.
  EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);
  EXPECT_EQ(body->mass(), 4.0f);
}

}  // namespace
