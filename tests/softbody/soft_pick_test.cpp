// The particle picker, the particle drag and the jelly mesh.
#include <gtest/gtest.h>

#include <cfloat>

#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/softbody/jelly_look.h"
#include "engine/softbody/soft_particle_drag.h"
#include "engine/softbody/soft_particle_picker.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "soft_fixture.h"

namespace {

using rf::vec3;

// The block rests on the fixture's floor in front of a main camera at z = -10, and the picker sits
// on an object of its own, pointed at the block through softBody.
struct SoftPickTest : soft_test::SoftFixture {
  rf::SoftBody* body = nullptr;
  rf::SoftParticlePicker* picker = nullptr;

  SoftPickTest() {
    rf::GameObject* cam = rf::GameObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(vec3(0, 0.5f, -10));
    cam->addComponent<rf::Camera>();
    body = block(vec3(0, 0.5f, 0));
    rf::GameObject* hand = rf::GameObject::create("Hand");
    picker = hand->addComponent<rf::SoftParticlePicker>();
    picker->softBody = body;
    // Builds the body before any test reads it: the tests start from particle 0, which must exist
    // by then.
    engine.frame();
  }
};

TEST_F(SoftPickTest, ReportsTheSquaredRayDistanceOfTheNearestParticleItPasses) {
  int back = 0;  // a particle on the far face, with one on the near face in line
  // Strict comparison keeps the lowest index among particles sharing the greatest z.
  for (int i = 0; i < body->particleCount(); ++i)
    if (body->particlePosition(i).z > body->particlePosition(back).z) back = i;
  const vec3 target = body->particlePosition(back);
  const vec3 origin = target + vec3(0.03f, 0.04f, -10.0f);  // 0.05 off the particle's line
  picker->pick(origin, vec3(0, 0, 1));
  ASSERT_GE(picker->pickedParticle, 0);
  const vec3 got = body->particlePosition(picker->pickedParticle);
  EXPECT_NEAR(got.x, target.x, 1e-4f);
  EXPECT_NEAR(got.y, target.y, 1e-4f);
  // The ray passes both faces' particles at the same sideways distance, so that distance can't
  // separate them; the one met first along the ray has to win.
  EXPECT_LT(got.z, target.z - 0.5f);  // the near face's particle
  // The value is squared, and the ray runs along z, so only x and y count: 0.03 * 0.03 + 0.04 *
  // 0.04 = 0.0025.
  EXPECT_NEAR(picker->closestDistance, 0.0025f, 1e-5f);

  picker->radiusScale = 0.1f;  // spheres of 0.01 units: nothing is that close
  picker->pick(origin, vec3(0, 0, 1));
  // A miss has to clear both fields, or the hit from the first pick would still be reported here.
  EXPECT_EQ(picker->pickedParticle, -1);
  EXPECT_EQ(picker->closestDistance, FLT_MAX);

  // Back to full size, so that the next miss can only come from the ray's direction.
  picker->radiusScale = 1;
  picker->pick(target + vec3(0, 0, 10), vec3(0, 0, 1));  // the body is behind the ray
  EXPECT_EQ(picker->pickedParticle, -1);
}

TEST_F(SoftPickTest, ATouchPicksAndTheDragPullsThatParticleToTheFinger) {
  auto* drag = picker->gameObject()->addComponent<rf::SoftParticleDrag>();
  auto& input = engine.system<rf::InputSystem>();
  input.setLive(false);
  rf::Camera* cam = rf::Camera::main();
  const vec3 front = body->particlePosition(0);
  const rf::vec2 px = rf::vec2(cam->worldToScreenPoint(front));
  input.queuePointerDown(px);
  engine.frame();
  ASSERT_GE(picker->pickedParticle, 0);
  // Kept in a local because the release sets pickedParticle to -1, and the particle picked need
  // not be particle 0.
  const int held = picker->pickedParticle;
  // Squared again: 0.01 means the ray passed within 0.1 units of the particle.
  EXPECT_LT(picker->closestDistance, 0.01f);
  const vec3 before = body->particlePosition(held);
  input.queuePointerMove(px + rf::vec2(0, 300));
  seconds(1);
  // The finger's pixel has no depth of its own; the drag's cameraDistance supplies it, which gives
  // the world point the particle is pulled towards.
  const vec3 goal = cam->screenToWorldPoint(vec3(px + rf::vec2(0, 300), drag->cameraDistance));
  // The particle need not arrive, only close more than half of the gap it had before the pull.
  EXPECT_LT(glm::length(body->particlePosition(held) - goal), 0.5f * glm::length(before - goal));
  input.queuePointerUp(px + rf::vec2(0, 300));
  engine.frame();
  EXPECT_EQ(picker->pickedParticle, -1);
  EXPECT_TRUE(finite(*body));
}

TEST_F(SoftPickTest, TheJellyMeshFollowsTheParticlesInJellyMaterial) {
  rf::GameObject* g = body->gameObject();
  g->addComponent<rf::MeshRenderer>();
  auto* look = g->addComponent<rf::JellyLook>();
  engine.frame();
  ASSERT_NE(look->mesh(), nullptr);
  const rf::Material* m = g->getComponent<rf::MeshRenderer>()->drawnMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->transparent());
  EXPECT_GT(m->smoothness, 0.7f);
  // Lets the particles move on from the first mesh, so a mesh filled once and never updated could
  // fail below.
  seconds(0.5f);
  ASSERT_EQ(int(look->mesh()->vertices().size()), body->particleCount());
  for (int i = 0; i < body->particleCount(); i += 7) {
    // Vertex i stands for particle i, but vertices are local to the object and particles are in
    // world space, hence the transform. Every seventh one is sampled.
    const vec3 world = g->transform().transformPoint(look->mesh()->vertices()[size_t(i)].position);
    EXPECT_NEAR(glm::length(world - body->particlePosition(i)), 0.0f, 1e-4f) << i;
  }
  EXPECT_EQ(look->mesh()->indices().size(), body->surface().size());
}

}  // namespace

namespace {

// The grabbable jelly as levels place it: built, drawn as jelly, picked and pulled.
TEST_F(SoftPickTest, TheSoftBlockPrefabIsAGrabbableJelly) {
  std::vector<rf::FileError> errors;
  rf::GameObject* g = rf::instantiatePrefab("softBlock", nullptr, errors);
  ASSERT_NE(g, nullptr) << rf::formatErrors(errors);
  // Moved before the first frame, so the body is built at x = 3, clear of the fixture's own block
  // at the origin.
  g->transform().setPosition(vec3(3, 0, 0));
  engine.frame();
  rf::GameObject* jelly = g->transform().find("Jelly")->gameObject();
  auto* soft = jelly->getComponent<rf::SoftBody>();
  ASSERT_TRUE(soft->built());
  EXPECT_NEAR(soft->centerOfMass().x, 3.0f, 0.05f);
  EXPECT_NEAR(soft->centerOfMass().y, 0.55f, 0.1f);
  ASSERT_NE(jelly->getComponent<rf::JellyLook>()->mesh(), nullptr);
  auto* own = jelly->getComponent<rf::SoftParticlePicker>();
  // The prefab's reference must resolve to this instance's body, not to the other soft body in the
  // scene.
  EXPECT_EQ(own->softBody.get(), soft);
  // Aimed from the camera straight through particle 0, so some particle must lie almost on the
  // ray.
  own->pick(rf::Camera::main()->transform().position(),
            glm::normalize(soft->particlePosition(0) - rf::Camera::main()->transform().position()));
  EXPECT_GE(own->pickedParticle, 0);
  EXPECT_LT(own->closestDistance, 1e-4f);
}

}  // namespace
