// The exact box-capsule contact: it agrees with Bullet's general convex search (GJK and
// EPA) on distance and normal over many poses, apart and overlapping, and capsules
// dropped in a raw Bullet world with it land on, slide past and rest on boxes.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>

#include <cmath>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "engine/physics/internal/box_capsule.h"

namespace {

using rf::physics_detail::BoxCapsuleContact;
using rf::physics_detail::boxCapsuleCast;
using rf::physics_detail::boxCapsuleContact;

struct Gjk {
  bool found;
  btScalar distance;
  btVector3 normal;  // from the box towards the capsule
};

Gjk bulletSearch(const btBoxShape& box, const btTransform& bp, const btCapsuleShape& cap, const btTransform& cp) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&box, &cap, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput in;
  in.m_transformA = bp;
  in.m_transformB = cp;
  btPointCollector r;
  gjk.getClosestPoints(in, r, nullptr);
  return {r.m_hasResult, r.m_distance, -r.m_normalOnBInWorld};
}

// A capsule along x, y or z (axis 0, 1, 2) of random radius and height.
std::unique_ptr<btCapsuleShape> randomCapsule(int axis, std::mt19937& rng, std::uniform_real_distribution<float>& size) {
  const float radius = size(rng) * 0.2f, height = size(rng);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, height);
  if (axis == 1) return std::make_unique<btCapsuleShape>(radius, height);
  return std::make_unique<btCapsuleShapeZ>(radius, height);
}

TEST(BoxCapsule, AgreesWithBulletsConvexSearch) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1), size(0.05f, 0.8f);
  int apart = 0, overlapping = 0, deep = 0;
  for (int i = 0; i < 4000; ++i) {
    btBoxShape box(btVector3(size(rng), size(rng) * 0.5f, size(rng)));
    const std::unique_ptr<btCapsuleShape> cap = randomCapsule(i % 3, rng, size);
    btTransform bp(btQuaternion(btVector3(u(rng), u(rng), u(rng)).normalized(), u(rng) * 3), btVector3(u(rng), u(rng), u(rng)));
    btTransform cp(btQuaternion(btVector3(u(rng), u(rng), u(rng)).normalized(), u(rng) * 3),
                   btVector3(u(rng), u(rng), u(rng)) * 1.2f);
    const Gjk ref = bulletSearch(box, bp, *cap, cp);
    ASSERT_TRUE(ref.found);
    BoxCapsuleContact c;
    const bool found = boxCapsuleContact(box, bp, *cap, cp, 0.1f, c);
    if (ref.distance > 0.11f) {
      EXPECT_FALSE(found) << i;
      continue;
    }
    if (ref.distance < 0.09f) ASSERT_TRUE(found) << i << " distance " << ref.distance;
    if (!found) continue;
    (ref.distance > 0 ? apart : overlapping)++;
    if (ref.distance < -0.1f) ++deep;
    EXPECT_NEAR(c.distance, ref.distance, 2e-3f) << i;
    EXPECT_NEAR(c.normal.length(), 1, 1e-4f) << i;
    if (std::abs(ref.distance) > 0.005f) EXPECT_GT(c.normal.dot(ref.normal), 0.995f) << i;
    // The two points lie the distance apart along the normal.
    EXPECT_NEAR((c.onCapsule - c.onBox).dot(c.normal), c.distance, 1e-4f) << i;
  }
  // Every kind of case was met.
  EXPECT_GT(apart, 100);
  EXPECT_GT(overlapping, 100);
  EXPECT_GT(deep, 20);
}

// A capsule lying on a face gives the manifold a point at each end of its stretch over
// the face, each at its own depth, so the solver holds both ends of a limb pressed
// there; one standing on end, or rising out of reach, gives the one nearest point.
TEST(BoxCapsule, ALimbLyingOnAFaceGetsAPointAtEachEndOverIt) {
  struct Case {
    const char* what;
    btVector3 centre;
    btScalar tilt;  // about z, radians
    int points;
    btScalar x[2], distance[2];  // of the points on the capsule, deepest first
  } cases[] = {
      {"flat, 1 cm in", {0, 0.54f, 0}, 0, 2, {-0.2f, 0.2f}, {-0.01f, -0.01f}},
      {"tilted, one end in, one above", {0, 0.55f, 0}, 0.05f, 2, {-0.2f, 0.2f}, {-0.01f, 0.01f}},
      // The face ends at the box's core, 0.96 (its 0.04 margin rounds the edge).
      {"over the face's edge", {0.95f, 0.54f, 0}, 0, 2, {0.75f, 0.96f}, {-0.01f, -0.01f}},
      {"the far end out of reach", {0, 0.54f + 0.2f * std::sin(0.6f), 0}, 0.6f, 1, {-0.2f * std::cos(0.6f)}, {-0.01f}},
      {"standing on end", {0, 0.74f, 0}, SIMD_HALF_PI, 1, {0}, {-0.01f}},
  };
  const btBoxShape box(btVector3(1, 0.5f, 1));
  const btCapsuleShapeX cap(0.05f, 0.4f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxCapsuleContact p[2];
    const btTransform pose(btQuaternion(btVector3(0, 0, 1), c.tilt), c.centre);
    ASSERT_EQ(rf::physics_detail::boxCapsuleContacts(box, btTransform::getIdentity(), cap, pose, 0.1f, p), c.points);
    for (int i = 0; i < c.points; ++i) {
      EXPECT_NEAR(p[i].distance, c.distance[i], 2e-3f) << i;
      EXPECT_NEAR(p[i].normal.y(), 1, 1e-4f) << i;
      EXPECT_NEAR(p[i].onCapsule.x(), c.x[i], 2e-3f) << i;
      EXPECT_NEAR((p[i].onCapsule - p[i].onBox).dot(p[i].normal), p[i].distance, 1e-4f) << i;
    }
  }
}

// The sweep's cast: a capsule thrown at a box first touches it where Bullet's convex cast
// says, and a miss is a miss all along the throw (checked on the exact distance).
TEST(BoxCapsule, CastFindsTheFirstTouchAsBulletsCastDoes) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1), size(0.05f, 0.8f);
  int hits = 0, misses = 0, bulletHits = 0;
  for (int i = 0; i < 2000; ++i) {
    btBoxShape box(btVector3(size(rng), size(rng) * 0.5f, size(rng)));
    const std::unique_ptr<btCapsuleShape> cap = randomCapsule(i % 3, rng, size);
    const btTransform bp(btQuaternion(btVector3(u(rng), u(rng), u(rng)).normalized(), u(rng) * 3),
                         btVector3(u(rng), u(rng), u(rng)) * 0.3f);
    const btTransform from(btQuaternion(btVector3(u(rng), u(rng), u(rng)).normalized(), u(rng) * 3),
                           btVector3(u(rng), u(rng), u(rng)).normalized() * 2.5f);
    // Thrown roughly at the box, some throws short, some wide.
    const btVector3 aim = bp.getOrigin() + btVector3(u(rng), u(rng), u(rng)) * 0.8f - from.getOrigin();
    const btVector3 motion = aim * (0.5f + 0.5f * (u(rng) + 1));
    BoxCapsuleContact start;
    if (!boxCapsuleContact(box, bp, *cap, from, BT_LARGE_FLOAT, start) || start.distance < 0.01f) continue;

    btScalar t = -1;
    BoxCapsuleContact c;
    const bool hit = boxCapsuleCast(box, bp, *cap, from, motion, t, c);
    // No touch before the one found (or at all, for a miss).
    const btScalar end = hit ? t : 1;
    for (int k = 0; k <= 200; ++k) {
      btTransform at = from;
      at.setOrigin(from.getOrigin() + motion * (end * btScalar(k) / 200));
      BoxCapsuleContact d;
      ASSERT_TRUE(boxCapsuleContact(box, bp, *cap, at, BT_LARGE_FLOAT, d));
      ASSERT_GT(d.distance, -1e-4f) << i << " step " << k;
    }
    if (!hit) {
      ++misses;
      continue;
    }
    ++hits;
    EXPECT_GE(t, 0) << i;
    EXPECT_LE(t, 1) << i;
    EXPECT_LE(c.distance, 0.001f) << i;
    EXPECT_LT(motion.dot(c.normal), 0) << i << ": the throw closes on the box";

    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision bullet(cap.get(), &box, &simplex, &epa);
    btConvexCast::CastResult r;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    if (!bullet.calcTimeOfImpact(from, to, bp, bp, r)) continue;
    ++bulletHits;
    EXPECT_NEAR(t * motion.length(), r.m_fraction * motion.length(), 3e-3f) << i;
    EXPECT_GT(c.normal.dot(r.m_normal.normalized()), 0.98f) << i;
  }
  EXPECT_GT(hits, 300);
  EXPECT_GT(misses, 100);
  EXPECT_GT(bulletHits, hits * 9 / 10) << "Bullet's cast meets nearly every throw ours does";
}

// A capsule (radius 0.08, segment 0.3) dropped on a floor box in a raw Bullet world
// with the exact contact; Bullet's own search gives the same rests.
struct Drop {
  const char* name;
  btVector3 axis;  // the capsule's turn about it, radians by length
  btVector3 velocity;
  btScalar restHeight;  // of the capsule's centre
};

class BoxCapsuleDrop : public ::testing::TestWithParam<Drop> {};

TEST_P(BoxCapsuleDrop, LandsAndRestsOnTheBox) {
  const Drop& drop = GetParam();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  auto funcs = rf::physics_detail::registerBoxCapsule(dispatcher, config);
  ASSERT_EQ(funcs.size(), 2u);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape floorShape(btVector3(5, 0.5f, 5));
  btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
  floor.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
  world.addRigidBody(&floor);
  btCapsuleShape shape(0.08f, 0.3f);
  btVector3 inertia;
  shape.calculateLocalInertia(0.5f, inertia);
  btRigidBody capsule(btRigidBody::btRigidBodyConstructionInfo(0.5f, nullptr, &shape, inertia));
  btTransform start(btQuaternion::getIdentity(), btVector3(0, 0.6f, 0));
  if (drop.axis.length() > 0) start.setRotation(btQuaternion(drop.axis.normalized(), drop.axis.length()));
  capsule.setWorldTransform(start);
  capsule.setLinearVelocity(drop.velocity);
  capsule.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&capsule);
  btScalar lowest = 1;
  for (int step = 0; step < 600; ++step) {
    world.stepSimulation(1.0f / 120, 0);
    lowest = btMin(lowest, capsule.getWorldTransform().getOrigin().y());
  }
  EXPECT_NEAR(capsule.getWorldTransform().getOrigin().y(), drop.restHeight, 0.005f);
  EXPECT_GT(lowest, drop.restHeight - 0.03f) << "sank into the floor on landing";
  EXPECT_LT(capsule.getLinearVelocity().length(), 0.02f);
  EXPECT_LT(capsule.getAngularVelocity().length(), 0.2f);
  world.removeRigidBody(&capsule);
  world.removeRigidBody(&floor);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, BoxCapsuleDrop,
    ::testing::Values(Drop{"lying", btVector3(0, 0, SIMD_HALF_PI), btVector3(0, 0, 0), 0.08f},
                      Drop{"standing", btVector3(0, 0, 0), btVector3(0, 0, 0), 0.23f},
                      Drop{"tipping", btVector3(0, 0, 1.1f), btVector3(0, 0, 0), 0.08f},
                      Drop{"sliding", btVector3(0, 0, SIMD_HALF_PI), btVector3(2, 0, 0), 0.08f},
                      Drop{"thrown", btVector3(0, 0, SIMD_HALF_PI), btVector3(0, -6, 0), 0.08f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
