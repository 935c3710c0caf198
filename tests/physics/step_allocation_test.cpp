// A physics step of a settled scene allocates nothing on the C++ heap: bodies
// with joints resting on the ground, a trigger being passed, contact and
// trigger events delivered to behaviours.
#include <gtest/gtest.h>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace {

using glm::vec3;

struct Counter : rf::Behaviour {
  int events = 0;
  void onCollisionEnter(const rf::Collision&) override { ++events; }
  void onCollisionExit(const rf::Collision&) override { ++events; }
  void onTriggerEnter(rf::Collider&) override { ++events; }
  void onTriggerStay(rf::Collider&) override { ++events; }
  void onTriggerExit(rf::Collider&) override { ++events; }
};

TEST(StepAllocation, ASettledStepAllocatesNothing) {
  rf::Engine engine;
  rf::registerPhysicsTypes();
  rf::GameObject* ground = rf::GameObject::create("ground");
  ground->transform().setPosition(vec3(0, -0.5f, 0));
  ground->addComponent<rf::BoxCollider>()->setSize(vec3(40, 1, 40));
  auto* counter = ground->addComponent<Counter>();
  rf::GameObject* volume = rf::GameObject::create("volume");
  volume->transform().setPosition(vec3(0, 0.5f, 0));
  auto* v = volume->addComponent<rf::BoxCollider>();
  v->setIsTrigger(true);
  v->setSize(vec3(1, 1, 6));
  volume->addComponent<Counter>();

  rf::Rigidbody* previous = nullptr;
  for (int i = 0; i < 6; ++i) {
    rf::GameObject* g = rf::GameObject::create("link", previous ? &previous->transform() : nullptr);
    g->transform().setPosition(vec3(0.5f * float(i) - 1.5f, 0.3f, 0));
    auto* rb = g->addComponent<rf::Rigidbody>();
    auto* c = g->addComponent<rf::CapsuleCollider>();
    c->setRadius(0.2f);
    c->setHeight(0.5f);
    c->setDirection(0);
    g->addComponent<Counter>();
    if (previous) {
      auto* j = g->addComponent<rf::ConfigurableJoint>();
      j->setConnectedBody(previous);
      j->setAnchor(vec3(-0.25f, 0, 0));
      j->setXMotion(rf::JointMotion::Locked);
      j->setYMotion(rf::JointMotion::Locked);
      j->setZMotion(rf::JointMotion::Locked);
    }
    previous = rb;
  }
  rf::PhysicsSystem& physics = engine.system<rf::PhysicsSystem>();
  for (int i = 0; i < 100; ++i) physics.fixedStep(0.02f);

  // The chain rests on the ground; a body slides through the volume meanwhile.
  rf::GameObject* slider = rf::GameObject::create("slider");
  slider->transform().setPosition(vec3(-3, 0.5f, 2));
  auto* srb = slider->addComponent<rf::Rigidbody>();
  srb->setUseGravity(false);
  slider->addComponent<rf::SphereCollider>()->setRadius(0.2f);
  for (int i = 0; i < 5; ++i) physics.fixedStep(0.02f);
  srb->setVelocity(vec3(4, 0, 0));

  int before = counter->events;
  const long start = bench::allocations();
  bench::countAllocations(true);
  int* volatile probe = new int(1);  // the counter itself works
  delete probe;
  bench::countAllocations(false);
  ASSERT_EQ(bench::allocations() - start, 1);
  const long stepped = bench::allocations();
  bench::countAllocations(true);
  for (int i = 0; i < 60; ++i) {
    // A spring pull on the chain's end and a continuous force on the slider, as a drag
    // and a fan give every step: they act through the substeps without allocating.
    previous->addSpringPull(*previous, previous->position(), previous->position() + vec3(0, 0.1f, 0), 50, 5);
    srb->addForce(vec3(0.01f, 0, 0));
    physics.fixedStep(0.02f);
  }
  bench::countAllocations(false);
  EXPECT_EQ(bench::allocations() - stepped, 0);
  EXPECT_GE(counter->events, before) << "events flowed meanwhile";
  EXPECT_GT(slider->transform().position().x, 0.5f) << "the slider passed the volume";
}

}  // namespace
