// A frame of a jelly resting on the floor under a ball, drawn, allocates nothing on the
// C++ heap: the soft step, its contacts and the jelly mesh following the particles.
#include <gtest/gtest.h>

#include "bench/alloc_counter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/softbody/jelly_look.h"
#include "soft_fixture.h"

namespace {

using rf::vec3;
using SoftAllocation = soft_test::SoftFixture;

TEST_F(SoftAllocation, ARestingJellyFrameAllocatesNothing) {
  rf::SoftBody* b = block(vec3(0, 0.5f, 0));
  b->gameObject()->addComponent<rf::MeshRenderer>();
  b->gameObject()->addComponent<rf::JellyLook>();
  rf::GameObject* ball = rf::GameObject::create("Ball");
  ball->transform().setPosition(vec3(0, 1.4f, 0));
  ball->addComponent<rf::SphereCollider>()->setRadius(0.3f);
  ball->addComponent<rf::Rigidbody>()->setMass(0.5f);
  seconds(2);

  const long start = bench::allocations();
  bench::countAllocations(true);
  engine.runFrames(30);
  bench::countAllocations(false);
  EXPECT_EQ(bench::allocations() - start, 0);
  EXPECT_GT(ball->transform().position().y, 0.6f);  // still on the jelly: contacts ran
}

}  // namespace
