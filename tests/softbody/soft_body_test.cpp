// Soft bodies in the physics world: building, resting, the hard pushes, rigid contacts.
#include <gtest/gtest.h>

#include "engine/render/render_assets.h"
#include "engine/softbody/soft_block.h"
#include "soft_fixture.h"
#include "support/log_capture.h"

namespace {

using rf::vec3;
using soft_test::SoftFixture;

TEST(SoftBlock, SharesCornerPointsAndFacesOutward) {
  const rf::SoftSurface s = rf::softBlock(vec3(2, 1, 1), 3);
  EXPECT_EQ(s.points.size(), 26u);  // 3^3 minus the inner point
  EXPECT_EQ(s.triangles.size(), 6u * 8u * 3u);
  for (size_t t = 0; t < s.triangles.size(); t += 3) {
    const vec3 a = s.points[size_t(s.triangles[t])], b = s.points[size_t(s.triangles[t + 1])],
               c = s.points[size_t(s.triangles[t + 2])];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3;
  }
}

using SoftBodyTest = SoftFixture;

TEST_F(SoftBodyTest, FallsAndRestsOnTheFloorKeepingItsMass) {
  rf::SoftBody* b = block(vec3(0, 2, 0), 3);
  engine.frame();
  ASSERT_TRUE(b->built());
  EXPECT_EQ(b->particleCount(), 6 * 6 * 6 - 4 * 4 * 4);
  float total = 0;
  for (int i = 0; i < b->particleCount(); ++i) total += b->particleMass(i);
  EXPECT_NEAR(total, 3.0f, 1e-3f);
  seconds(3);
  EXPECT_TRUE(finite(*b));
  EXPECT_GT(lowestY(*b), -0.05f);
  EXPECT_LT(b->centerOfMass().y, 0.7f);  // it came down
  EXPECT_GT(b->centerOfMass().y, 0.3f);  // and kept its volume
  EXPECT_LT(glm::length(b->particleVelocity(0)), 0.5f);
}

// Damping is the wobble's, not a drag: dropped from 3 units, the block keeps pace with
// free fall over 0.4 s (16 substeps once took 0.02 each and held it near 0.6 units/s).
TEST_F(SoftBodyTest, FallsFreelyAsFastAsARigidBody) {
  rf::SoftBody* b = block(vec3(0, 3, 0));
  engine.frame();
  ASSERT_TRUE(b->built());
  rf::PhysicsWorld& w = rf::PhysicsSystem::get().world();
  const float y0 = b->centerOfMass().y;
  const uint64_t s0 = w.stepCount();
  seconds(0.4f);
  const float t = float(w.stepCount() - s0) * w.fixedDeltaTime();
  const float freeFall = 0.5f * 9.81f * t * t;
  EXPECT_NEAR(y0 - b->centerOfMass().y, freeFall, 0.04f * freeFall) << "over " << t << " s";
}

// A push of 10 000 x mass for one step is a 200 units/s jolt: into the floor, along it
// into a wall, and up, the body stays finite, in one piece and inside the room (a
// particle may dent a wall's face by a tenth or so, never pass it). The walls stand 3
// units out as a level's do: with no drag the push carries the block that far.
TEST_F(SoftBodyTest, HardPushesNeitherExplodeNorPassTheFloorOrAWall) {
  for (float s : {-3.5f, 3.5f}) {
    rf::GameObject* w = rf::GameObject::create("Wall");
    w->transform().setPosition(vec3(s, 5, 0));
    w->addComponent<rf::BoxCollider>()->setSize(vec3(1, 30, 8));
    rf::GameObject* l = rf::GameObject::create("Limit");
    l->transform().setPosition(vec3(0, 5, s));
    l->addComponent<rf::BoxCollider>()->setSize(vec3(8, 30, 1));
  }
  const vec3 dirs[] = {vec3(0, -1, 0), vec3(1, -0.2f, 0), vec3(0, 1, 0), vec3(0.3f, -1, 0.5f), vec3(-1, 0, 0)};
  for (vec3 dir : dirs) {
    rf::SoftBody* b = block(vec3(0, 0.6f, 0), 2);
    seconds(0.5f);
    b->addVelocity(glm::normalize(dir) * 10000.0f * 0.02f);
    for (int f = 0; f < 240; ++f) {
      engine.frame();
      ASSERT_TRUE(finite(*b)) << "push " << dir.x << "," << dir.y << "," << dir.z << " frame " << f;
      float lowest = 1e30f, outmost = 0;
      for (int i = 0; i < b->particleCount(); ++i) {
        lowest = std::min(lowest, b->particlePosition(i).y);
        const vec3 p = b->particlePosition(i);
        outmost = std::max({outmost, std::abs(p.x), std::abs(p.z)});
      }
      ASSERT_GT(lowest, -0.1f) << "push " << dir.x << "," << dir.y << "," << dir.z << " frame " << f;
      ASSERT_LT(outmost, 3.25f) << "push " << dir.x << "," << dir.y << "," << dir.z << " frame " << f;
    }
    float spread = 0;
    for (int i = 0; i < b->particleCount(); ++i)
      spread = std::max(spread, glm::length(b->particlePosition(i) - b->centerOfMass()));
    EXPECT_LT(spread, 1.5f) << "torn apart";
    rf::destroy(b->gameObject());
    engine.frame();
  }
}

TEST_F(SoftBodyTest, RigidBodiesLandOnItAndItCarriesThem) {
  rf::SoftBody* b = block(vec3(0, 0.5f, 0), 1);
  rf::GameObject* ball = rf::GameObject::create("Ball");
  ball->transform().setPosition(vec3(0, 2, 0));
  ball->addComponent<rf::SphereCollider>()->setRadius(0.3f);
  ball->addComponent<rf::Rigidbody>()->setMass(0.5f);
  seconds(3);
  EXPECT_GT(ball->transform().position().y, 0.6f);  // on the jelly, not through it
  EXPECT_TRUE(finite(*b));
}

// Each shape the particles meet by its exact distance, turned off the axes, lands on the
// jelly and stays on it: a capsule lying across it, a tilted box, a ball (above).
TEST_F(SoftBodyTest, ACapsuleAndATiltedBoxRestOnIt) {
  for (int shape = 0; shape < 2; ++shape) {
    rf::SoftBody* b = block(vec3(0, 0.5f, 0), 1);
    rf::GameObject* g = rf::GameObject::create(shape == 0 ? "Bar" : "Crate");
    g->transform().setPosition(vec3(0, 1.6f, 0));
    g->transform().setRotation(glm::quat(glm::radians(vec3(20, 35, 30))));
    if (shape == 0) {
      auto* c = g->addComponent<rf::CapsuleCollider>();
      c->setRadius(0.12f);
      c->setHeight(0.8f);
      c->setDirection(0);
    } else {
      g->addComponent<rf::BoxCollider>()->setSize(vec3(0.4f, 0.3f, 0.5f));
    }
    g->addComponent<rf::Rigidbody>()->setMass(0.5f);
    seconds(3);
    EXPECT_GT(g->transform().position().y, 0.7f) << g->name();  // on the jelly, not through it
    EXPECT_TRUE(finite(*b)) << g->name();
    rf::destroy(g);
    rf::destroy(b->gameObject());
    engine.frame();
  }
}

// Shape matching alone keeps the shape but not against a load.
TEST_F(SoftBodyTest, WithoutPressureAHeavyBallSinksThrough) {
  rf::SoftBody* b = block(vec3(0, 0.5f, 0), 1);
  b->pressure = 0;
  b->shapeMatching = 0.9f;
  rf::GameObject* ball = rf::GameObject::create("Ball");
  ball->transform().setPosition(vec3(0, 2, 0));
  ball->addComponent<rf::SphereCollider>()->setRadius(0.3f);
  ball->addComponent<rf::Rigidbody>()->setMass(0.5f);
  seconds(3);
  EXPECT_LT(ball->transform().position().y, 0.4f);
}

TEST_F(SoftBodyTest, RigidBodiesLeftInTheWorldKeepWorkingWhenItTurnsSoft) {
  rf::GameObject* ball = rf::GameObject::create("Ball");
  ball->transform().setPosition(vec3(3, 1, 0));
  ball->addComponent<rf::SphereCollider>()->setRadius(0.2f);
  ball->addComponent<rf::Rigidbody>();
  seconds(0.2f);
  block(vec3(0, 0.5f, 0));
  seconds(2);
  EXPECT_NEAR(ball->transform().position().y, 0.2f, 0.05f);  // still on the floor
}

TEST_F(SoftBodyTest, BadShapeOrMeshBuildsNothingAndSaysWhichField) {
  rf::test::LogCapture log;
  rf::SoftBody* a = block(vec3(0, 1, 0));
  a->shape = "blob";
  rf::SoftBody* m = block(vec3(2, 1, 0), 1, "Meshy");
  m->shape = "mesh";
  m->mesh.name = "no-such-mesh";
  engine.frame();
  EXPECT_FALSE(a->built());
  EXPECT_FALSE(m->built());
  EXPECT_TRUE(log.saw("warning", "field shape"));
  EXPECT_TRUE(log.saw("warning", "field mesh"));
}

TEST_F(SoftBodyTest, BuildsFromAMeshSurface) {
  rf::SoftBody* b = block(vec3(0, 1, 0));
  b->shape = "mesh";
  b->mesh.name = "sphere";
  b->shapeMatching = 0;
  b->pressure = 50;
  engine.frame();
  ASSERT_TRUE(b->built());
  EXPECT_GT(b->particleCount(), 20);
  EXPECT_LT(b->particleCount(), int(rf::MeshLibrary::find("sphere")->vertices().size()));  // seams merged
  seconds(2);
  EXPECT_TRUE(finite(*b));
  EXPECT_GT(lowestY(*b), -0.05f);
}

// Soft-soft contact is on from a scene's second soft body: a block dropped on another
// rests on it.
TEST_F(SoftBodyTest, ASecondSoftBodyLandsOnTheFirst) {
  rf::SoftBody* low = block(vec3(0, 0.5f, 0));
  rf::SoftBody* high = block(vec3(0, 2.0f, 0), 1, "Upper");
  seconds(3);
  float top = -1e30f;
  for (int i = 0; i < low->particleCount(); ++i) top = std::max(top, low->particlePosition(i).y);
  EXPECT_GT(lowestY(*high), top - 0.15f);
}

}  // namespace
