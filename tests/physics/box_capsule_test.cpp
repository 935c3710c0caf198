// The box-capsule shortcut: a world with it plays exactly as one with Bullet's own
// convex search, pose for pose, with capsules landing on, sliding past and hovering
// near boxes (pairs whose bounds overlap while they are apart).
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/internal/box_capsule.h"

namespace {

struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit RawWorld(bool shortcut) {
    if (shortcut) funcs = rf::physics_detail::registerBoxCapsule(dispatcher, config);
    world.setGravity(btVector3(0, -9.81f, 0));
    add(new btBoxShape(btVector3(5, 0.5f, 5)), 0, btVector3(0, -0.5f, 0), btVector3(0, 0, 0));    // floor
    add(new btBoxShape(btVector3(0.3f, 1, 0.3f)), 0, btVector3(1.2f, 1, 0), btVector3(0, 0, 0));  // post
    for (int i = 0; i < 8; ++i) {
      btCollisionShape* s = i % 2 ? static_cast<btCollisionShape*>(new btCapsuleShape(0.08f, 0.3f))
                                  : new btCapsuleShapeX(0.1f, 0.25f);
      add(s, 0.5f, btVector3(-1.0f + 0.35f * float(i), 0.4f + 0.3f * float(i % 3), 0.1f * float(i % 2)),
          btVector3(1.5f - 0.4f * float(i), 0, 0.3f));
    }
    // A box that moves, so the box half is not always the static one.
    add(new btBoxShape(btVector3(0.2f, 0.1f, 0.2f)), 2, btVector3(0.4f, 1.6f, 0), btVector3(0, 0, 0));
  }

  void add(btCollisionShape* shape, btScalar mass, const btVector3& at, const btVector3& velocity) {
    shapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    bodies.back()->setLinearVelocity(velocity);
    world.addRigidBody(bodies.back().get());
  }

  ~RawWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
};

TEST(BoxCapsule, PlaysExactlyAsBulletsOwnSearch) {
  RawWorld bullet(false), ours(true);
  ASSERT_EQ(ours.funcs.size(), 2u);
  for (int step = 0; step < 240; ++step) {
    bullet.world.stepSimulation(1.0f / 120, 0);
    ours.world.stepSimulation(1.0f / 120, 0);
    for (size_t i = 0; i < bullet.bodies.size(); ++i) {
      const btTransform& a = bullet.bodies[i]->getWorldTransform();
      const btTransform& b = ours.bodies[i]->getWorldTransform();
      ASSERT_EQ(std::memcmp(&a, &b, sizeof(btTransform)), 0) << "body " << i << " step " << step;
    }
  }
  // Something touched: the capsules came to lie on the floor.
  EXPECT_LT(ours.bodies[2]->getWorldTransform().getOrigin().y(), 0.2f);
}

}  // namespace
