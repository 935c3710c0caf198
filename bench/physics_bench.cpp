// ragfling-bench physics: the cost of one fixed step of a ragdoll-sized scene
// (16 bodies, 15 joints, a ground) through the engine (components, transform
// sync, events) and, in the same run, the same bodies stepped through raw
// Bullet with the engine's substeps and solver iterations. Prints both costs at 1
// and 8 figures, and last the ratio; exits 1 when the engine costs more than 1.10x.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/profile.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace {

using Clock = std::chrono::steady_clock;
using glm::vec3;

// One figure: box pelvis, spine and chest, capsule limbs, box feet and hands,
// a ball head. Positions are world positions of a figure standing at x = 0.
enum Kind { kBox, kCapsule, kSphere };
struct Part {
  const char* name;
  int parent;
  vec3 pos;
  Kind kind;
  vec3 size;  // box: full size; capsule: (radius, height, direction); sphere: (radius)
  float mass;
  vec3 joint;  // world point of the joint to the parent
};
const Part kParts[16] = {
    {"pelvis", -1, {0, 1.0f, 0}, kBox, {0.3f, 0.2f, 0.2f}, 10, {}},
    {"thigh.l", 0, {-0.1f, 0.75f, 0}, kCapsule, {0.07f, 0.4f, 1}, 5, {-0.1f, 0.95f, 0}},
    {"calf.l", 1, {-0.1f, 0.35f, 0}, kCapsule, {0.06f, 0.4f, 1}, 4, {-0.1f, 0.55f, 0}},
    {"foot.l", 2, {-0.1f, 0.07f, 0.05f}, kBox, {0.1f, 0.08f, 0.24f}, 1.5f, {-0.1f, 0.15f, 0}},
    {"thigh.r", 0, {0.1f, 0.75f, 0}, kCapsule, {0.07f, 0.4f, 1}, 5, {0.1f, 0.95f, 0}},
    {"calf.r", 4, {0.1f, 0.35f, 0}, kCapsule, {0.06f, 0.4f, 1}, 4, {0.1f, 0.55f, 0}},
    {"foot.r", 5, {0.1f, 0.07f, 0.05f}, kBox, {0.1f, 0.08f, 0.24f}, 1.5f, {0.1f, 0.15f, 0}},
    {"spine", 0, {0, 1.2f, 0}, kBox, {0.28f, 0.2f, 0.18f}, 8, {0, 1.1f, 0}},
    {"chest", 7, {0, 1.42f, 0}, kBox, {0.34f, 0.22f, 0.2f}, 8, {0, 1.31f, 0}},
    {"upperarm.l", 8, {-0.3f, 1.45f, 0}, kCapsule, {0.05f, 0.3f, 0}, 2.5f, {-0.17f, 1.45f, 0}},
    {"forearm.l", 9, {-0.58f, 1.45f, 0}, kCapsule, {0.045f, 0.28f, 0}, 2, {-0.44f, 1.45f, 0}},
    {"hand.l", 10, {-0.78f, 1.45f, 0}, kBox, {0.1f, 0.04f, 0.08f}, 1, {-0.72f, 1.45f, 0}},
    {"upperarm.r", 8, {0.3f, 1.45f, 0}, kCapsule, {0.05f, 0.3f, 0}, 2.5f, {0.17f, 1.45f, 0}},
    {"forearm.r", 12, {0.58f, 1.45f, 0}, kCapsule, {0.045f, 0.28f, 0}, 2, {0.44f, 1.45f, 0}},
    {"hand.r", 13, {0.78f, 1.45f, 0}, kBox, {0.1f, 0.04f, 0.08f}, 1, {0.72f, 1.45f, 0}},
    {"head", 8, {0, 1.68f, 0}, kSphere, {0.12f, 0, 0}, 5, {0, 1.55f, 0}},
};
const float kLowX = -30, kHighX = 60, kLimitY = 30, kLimitZ = 20;
const float kDrop = 0.6f;     // figures start this high above their standing pose
const float kSpacing = 3.0f;  // between figures along z
const int kStepsPerRound = 150;
// The engine's own substeps and solver iterations, given to raw Bullet too.
const rf::PhysicsWorld::Config kSettings{};
constexpr double kGoal = 1.10;  // engine cost over raw Bullet

vec3 figureOffset(int f) { return vec3(0, kDrop, kSpacing * float(f)); }

// ---- the engine path

struct EngineScene {
  std::unique_ptr<rf::Engine> engine;
  rf::PhysicsSystem* physics = nullptr;

  explicit EngineScene(int figures) {
    engine = std::make_unique<rf::Engine>();
    physics = &engine->system<rf::PhysicsSystem>();
    rf::GameObject* g = rf::GameObject::create("ground");
    g->transform().setPosition(vec3(0, -0.5f, 0));
    g->addComponent<rf::BoxCollider>()->setSize(vec3(50, 1, 50 + kSpacing * float(figures)));
    for (int f = 0; f < figures; ++f) {
      std::vector<rf::GameObject*> objs;
      std::vector<rf::Rigidbody*> bodies;
      for (const Part& p : kParts) {
        // Limbs are nested below their parent part, as a rigged figure is.
        rf::Transform* parent = p.parent >= 0 ? &objs[size_t(p.parent)]->transform() : nullptr;
        rf::GameObject* o = rf::GameObject::create(p.name, parent);
        o->transform().setPosition(p.pos + figureOffset(f));
        auto* rb = o->addComponent<rf::Rigidbody>();
        rb->setMass(p.mass);
        if (p.kind == kBox) {
          o->addComponent<rf::BoxCollider>()->setSize(p.size);
        } else if (p.kind == kCapsule) {
          auto* c = o->addComponent<rf::CapsuleCollider>();
          c->setRadius(p.size.x);
          c->setHeight(p.size.y);
          c->setDirection(int(p.size.z));
        } else {
          o->addComponent<rf::SphereCollider>()->setRadius(p.size.x);
        }
        if (p.parent >= 0) {
          auto* j = o->addComponent<rf::ConfigurableJoint>();
          j->setAnchor(p.joint - p.pos);
          j->setConnectedBody(bodies[size_t(p.parent)]);
          j->setXMotion(rf::JointMotion::Locked);
          j->setYMotion(rf::JointMotion::Locked);
          j->setZMotion(rf::JointMotion::Locked);
          j->setAngularXMotion(rf::JointMotion::Limited);
          j->setAngularYMotion(rf::JointMotion::Limited);
          j->setAngularZMotion(rf::JointMotion::Limited);
          j->setLowAngularXLimit(kLowX);
          j->setHighAngularXLimit(kHighX);
          j->setAngularYLimit(kLimitY);
          j->setAngularZLimit(kLimitZ);
        }
        objs.push_back(o);
        bodies.push_back(rb);
      }
    }
  }
  void step() { physics->fixedStep(0.02f); }
  vec3 probe() { return rf::GameObject::find("head")->transform().position(); }
};

// ---- the raw path: the same bodies straight on Bullet

btScalar bulletDamping(float drag) {
  float f = std::max(0.0f, 1.0f - drag * 0.02f);
  return 1.0f - std::pow(f, 1.0f / 0.02f);
}

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  explicit RawScene(int figures) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = kSettings.solverIterations;
    auto ground = std::make_unique<btBoxShape>(btVector3(25, 0.5f, 25 + 0.5f * kSpacing * float(figures)));
    ground->setMargin(0.04f);
    btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, ground.get());
    gi.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    gi.m_friction = 0.6f;
    auto g = std::make_unique<btRigidBody>(gi);
    world.addRigidBody(g.get());
    shapes.push_back(std::move(ground));
    bodies.push_back(std::move(g));
    for (int f = 0; f < figures; ++f) {
      std::vector<btRigidBody*> mine;
      for (const Part& p : kParts) {
        std::unique_ptr<btCollisionShape> s;
        float smallest;
        if (p.kind == kBox) {
          vec3 h = 0.5f * p.size;
          auto b = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
          b->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
          smallest = std::min({h.x, h.y, h.z});
          s = std::move(b);
        } else if (p.kind == kCapsule) {
          float r = p.size.x, cyl = p.size.y - 2 * r;
          if (int(p.size.z) == 0)
            s = std::make_unique<btCapsuleShapeX>(r, cyl);
          else
            s = std::make_unique<btCapsuleShape>(r, cyl);
          smallest = r;
        } else {
          s = std::make_unique<btSphereShape>(p.size.x);
          smallest = p.size.x;
        }
        btVector3 inertia;
        s->calculateLocalInertia(p.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, s.get(), inertia);
        vec3 pos = p.pos + figureOffset(f);
        info.m_startWorldTransform.setOrigin(btVector3(pos.x, pos.y, pos.z));
        info.m_friction = 0.6f;
        info.m_linearDamping = bulletDamping(0.0f);
        info.m_angularDamping = bulletDamping(0.05f);
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setSleepingThresholds(0.1f, 0.1f);
        rb->setCcdSweptSphereRadius(0.6f * smallest);
        rb->setCcdMotionThreshold(0.5f * smallest);
        world.addRigidBody(rb.get());
        mine.push_back(rb.get());
        if (p.parent >= 0) {
          btRigidBody* parent = mine[size_t(p.parent)];
          btTransform worldJoint(
              btQuaternion::getIdentity(),
              btVector3(p.joint.x, p.joint.y + pos.y - p.pos.y, p.joint.z + pos.z - p.pos.z));
          btTransform fa = rb->getWorldTransform().inverse() * worldJoint;
          btTransform fb = parent->getWorldTransform().inverse() * worldJoint;
          auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*rb, *parent, fa, fb, RO_XZY);
          j->setLinearLowerLimit(btVector3(0, 0, 0));
          j->setLinearUpperLimit(btVector3(0, 0, 0));
          const float d = 3.14159265f / 180.0f;
          j->setLimit(3, -kHighX * d, -kLowX * d);
          j->setLimit(4, -kLimitY * d, kLimitY * d);
          j->setLimit(5, -kLimitZ * d, kLimitZ * d);
          world.addConstraint(j.get(), true);
          joints.push_back(std::move(j));
        }
        shapes.push_back(std::move(s));
        bodies.push_back(std::move(rb));
      }
    }
  }
  ~RawScene() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  void step() {
    const int n = std::max(1, kSettings.substeps);
    if (n == 1)
      world.stepSimulation(0.02f, 0, 0.02f);
    else
      world.stepSimulation(0.02f, n, 0.02f / float(n) * (1 - 1e-5f));
  }
  vec3 probe() {
    btVector3 p = bodies.back()->getWorldTransform().getOrigin();
    return vec3(p.x(), p.y(), p.z());
  }
};

// Mean cost of one step over one round, in microseconds; a fresh scene each
// round so every round sees the same drop, landing and settling.
template <class Scene>
double round(int figures, vec3* probe) {
  Scene scene(figures);
  double total = 0;
  for (int i = 0; i < kStepsPerRound; ++i) {
    auto t0 = Clock::now();
    scene.step();
    total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  if (probe) *probe = scene.probe();
  return total / kStepsPerRound;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int runPhysicsBench(int argc, char** argv) {
  int rounds = 40;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  rf::log::setLevel("warn");
  rf::registerPhysicsTypes();

  double worst = 0;
  for (int figures : {1, 8}) {
    std::vector<double> engine, raw;
    vec3 pe(0), pr(0);
    round<EngineScene>(figures, nullptr);  // warm caches and allocators
    round<RawScene>(figures, nullptr);
    for (int r = 0; r < rounds; ++r) {
      // Interleaved so drift in machine load hits both alike.
      engine.push_back(round<EngineScene>(figures, &pe));
      raw.push_back(round<RawScene>(figures, &pr));
    }
    double e = median(engine), w = median(raw);
    std::printf(
        "physics x%d (%d bodies, %d joints): engine %.1f us/step, raw bullet %.1f us/step, "
        "ratio %.3f (head at y %.2f vs %.2f)\n",
        figures, 16 * figures, 15 * figures, e, w, e / w, pe.y, pr.y);
    worst = std::max(worst, e / w);
  }
  if (std::getenv("RAGFLING_BENCH_PHASES")) {
    rf::profile::forEach(
        [](const rf::profile::Entry& e, void*) {
          if (e.calls) std::printf("  %-18s %8.2f us/call\n", e.name, 1e6 * e.seconds / double(e.calls));
        },
        nullptr);
  }
  std::printf("ratio=%.3f\n", worst);
  return worst <= kGoal ? 0 : 1;
}
