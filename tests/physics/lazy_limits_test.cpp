// The figures' joint leaves its angular limit rows out while far from them: with fewer
// rows it moves exactly as Bullet's joint does, both turning slowly in the middle of its
// range and swung hard into its ends.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/internal/lazy_limits.h"

namespace {

using rf::physics_detail::LazyLimitJoint;

constexpr btScalar kDeg = SIMD_PI / 180;

// Two capsules joined at their ends in a world of its own, stepped as the game steps
// (800 Hz, 10 iterations, split impulse), without gravity so only the spin moves them.
struct Pair {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btCapsuleShape shape{0.06f, 0.3f};
  std::unique_ptr<btRigidBody> a, b;
  std::unique_ptr<btGeneric6DofSpring2Constraint> joint;

  Pair(bool lazy, const btVector3& spin) {
    world.setGravity(btVector3(0, 0, 0));
    world.getSolverInfo().m_numIterations = 10;
    world.getSolverInfo().m_splitImpulse = true;
    a = body(btVector3(0, 0.21f, 0), 3);
    b = body(btVector3(0, -0.21f, 0), 1);
    const btTransform fa(btQuaternion::getIdentity(), btVector3(0, -0.21f, 0));
    const btTransform fb(btQuaternion::getIdentity(), btVector3(0, 0.21f, 0));
    if (lazy)
      joint = std::make_unique<LazyLimitJoint>(*a, *b, fa, fb, RO_XYZ);
    else
      joint = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, fa, fb, RO_XYZ);
    joint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint->setLinearUpperLimit(btVector3(0, 0, 0));
    joint->setLimit(3, -40 * kDeg, 60 * kDeg);
    joint->setLimit(4, -30 * kDeg, 30 * kDeg);
    joint->setLimit(5, -45 * kDeg, 45 * kDeg);
    world.addConstraint(joint.get(), true);
    b->setAngularVelocity(spin);
    a->setAngularVelocity(-spin / 3);
  }
  ~Pair() {
    world.removeConstraint(joint.get());
    world.removeRigidBody(a.get());
    world.removeRigidBody(b.get());
  }
  std::unique_ptr<btRigidBody> body(const btVector3& at, btScalar mass) {
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(rb.get());
    return rb;
  }
  void step() { world.stepSimulation(btScalar(1) / 800, 1, btScalar(1) / 800); }
  int rows() {
    btTypedConstraint::btConstraintInfo1 info;
    joint->getInfo1(&info);
    return info.m_numConstraintRows;
  }
  btScalar angle(int axis) {
    joint->calculateTransforms();
    return joint->getAngle(axis);
  }
};

void expectSame(const btRigidBody& x, const btRigidBody& y) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(x.getWorldTransform().getOrigin()[i], y.getWorldTransform().getOrigin()[i]);
    EXPECT_EQ(x.getAngularVelocity()[i], y.getAngularVelocity()[i]);
  }
}

TEST(LazyLimitJoint, MovesAsBulletsJointAwayFromItsLimits) {
  // A slow turn about x from the middle of the range: never within reach of an end.
  Pair lazy(true, btVector3(0.6f, 0, 0)), plain(false, btVector3(0.6f, 0, 0));
  EXPECT_EQ(lazy.rows(), plain.rows() - 6);  // three limited axes, two rows each, all left out
  for (int s = 0; s < 400; ++s) {
    lazy.step();
    plain.step();
  }
  EXPECT_GT(btFabs(lazy.angle(0)), 0.2f);  // it did turn
  expectSame(*lazy.a, *plain.a);
  expectSame(*lazy.b, *plain.b);
}

TEST(LazyLimitJoint, MovesAsBulletsJointWhenSwungIntoItsLimits) {
  // Fast spins into each axis's ends: the rows come back in time, so the joint stops at
  // its ends exactly where Bullet's does.
  const std::vector<btVector3> spins = {{12, 0, 0}, {-12, 0, 0}, {0, 0, 10}, {0, 0, -10}, {6, 0, 6}};
  for (const btVector3& spin : spins) {
    SCOPED_TRACE(testing::Message() << "spin " << spin.x() << " " << spin.y() << " " << spin.z());
    Pair lazy(true, spin), plain(false, spin);
    btScalar closest = -SIMD_INFINITY;  // past an end (> 0) or short of both (< 0), radians
    for (int s = 0; s < 400; ++s) {
      lazy.step();
      plain.step();
      const btScalar x = btFabs(lazy.angle(0)), z = btFabs(lazy.angle(2));
      closest = btMax(closest, btMax(x - 60 * kDeg, btMax(-40 * kDeg - lazy.angle(0), z - 45 * kDeg)));
    }
    EXPECT_GT(closest, -1 * kDeg);  // it reached an end
    EXPECT_LT(closest, 1 * kDeg);   // and stopped there
    expectSame(*lazy.a, *plain.a);
    expectSame(*lazy.b, *plain.b);
  }
}

}  // namespace
