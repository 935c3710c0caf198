// ragfling-bench physics [--rounds N] [--figures F]: the cost of the game's fixed phase against raw
// Bullet on the same bodies. The game half is the game's own: the figure prefab (puppet,
// muscle relays, break components, joints) N times over a floor, every system installed,
// stepped by the engine's frame loop one fixed step per frame; it counts the whole fixed
// phase (behaviours' fixedUpdate, puppet pinning, physics with its substeps, projection,
// pair gathering and event dispatch). The raw half is plain Bullet given copies of the
// same collision objects in the same order: shapes, masses, inertias, damping, friction,
// filtering, ignored pairs, joints and their limits, solver settings and substeps, and
// the same speed caps before and after each step. The figures drop from 0.6 above their
// standing pose and settle; the puppet's pin weight is 0 (as while a figure is held), so
// its per-step work runs but both halves move the bodies alike, and the floor carries no
// tag, so nothing breaks. The probes, the bodies' mean height in the fall (step 10) and
// at rest (after the timed steps and 5 s more, untimed), must agree within 1 mm and 5 cm (a landing's details are chaotic). Prints both costs at 1, 8 and 16 figures and last
// `ratio=R`, the worst ratio (each half's fastest round); exits 1 when the probes disagree or R > 1.10.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "bench/level_play.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/profile.h"
#include "engine/core/world.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/physics/colliders.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/dispatcher.h"
#include "engine/physics/physics_system.h"
#include "engine/puppet/puppet.h"

namespace {

using glm::vec3;

const float kDrop = 0.6f;     // figures start this high above their standing pose
const float kSpacing = 3.0f;  // between figures along z
const int kStepsPerRound = 150;        // timed: the drop, the landing, the settling
const int kSettleSteps = 250;          // untimed, before the rest probe: raw Bullet settles slower
constexpr double kGoal = 1.10;          // game fixed phase over raw Bullet
const int kFallSteps = 10;              // the figures are still in the air
constexpr float kFallTolerance = 0.001f;  // units: mean heights in the fall
constexpr float kRestTolerance = 0.05f;   // units: mean heights at rest (landings differ chaotically)

// The game half is read from the engine's profile totals (steady clock), so the raw
// half uses the same clock.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// ---- the game half

struct GameScene {
  std::unique_ptr<rf::Engine> engine;
  rf::PhysicsWorld::Impl* world = nullptr;
  rf::profile::Entry& fixed = rf::profile::entry("fixed");

  explicit GameScene(int figures) {
    engine = std::make_unique<rf::Engine>(std::make_unique<rf::VirtualClock>(0.02));
    rf::installSystems(*engine);
    world = &engine->system<rf::PhysicsSystem>().world().impl();
    rf::GameObject* g = rf::GameObject::create("Ground");
    g->addComponent<rf::BoxCollider>()->setSize(vec3(40, 1, 40 + kSpacing * float(figures)));
    g->transform().setPosition(vec3(0, -0.5f, 0.5f * kSpacing * float(figures - 1)));
    for (int f = 0; f < figures; ++f) {
      std::vector<rf::FileError> errors;
      // Made in place, as a scene makes it: a figure moved after it is made would start
      // its first step from where it was made.
      rf::GameObject* place = rf::GameObject::create("Place");
      place->transform().setPosition(vec3(0, kDrop, kSpacing * float(f)));
      rf::GameObject* o = rf::instantiatePrefab("figure", &place->transform(), errors);
      if (!o) {
        std::fprintf(stderr, "figure prefab: %s\n", rf::formatErrors(errors).c_str());
        std::exit(2);
      }
    }
    for (rf::Puppet* p : rf::findObjectsOfType<rf::Puppet>()) p->pinWeight = 0;
    engine->frame();  // starts run; the bodies join the world (the first fixed step: not timed)
    engine->frame();  // the puppets' first animated pose is placed in this step: copied from here
  }
  // Seconds spent in the fixed phase of one frame.
  double step() {
    const double before = fixed.seconds;
    engine->frame();
    return fixed.seconds - before;
  }
};

// ---- the raw half: copies of the game world's objects on plain Bullet

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<btRigidBody*> capped;
  std::vector<float> angularCaps;
  float maxSpeed = 0, dt = 0.02f;
  int substeps = 1;

  explicit RawScene(const rf::PhysicsWorld::Impl& game) {
    using namespace rf::physics_detail;
    const btDiscreteDynamicsWorld& gw = *game.world;
    world.setGravity(gw.getGravity());
    world.getSolverInfo() = const_cast<btDiscreteDynamicsWorld&>(gw).getSolverInfo();
    world.getDispatchInfo().m_useContinuous = const_cast<btDiscreteDynamicsWorld&>(gw).getDispatchInfo().m_useContinuous;
    maxSpeed = game.config.maxSpeed;
    dt = game.config.fixedDeltaTime;
    substeps = std::max(1, game.config.substeps);
    const btCollisionObjectArray& all = gw.getCollisionObjectArray();
    std::vector<btCollisionObject*> copies(size_t(all.size()), nullptr);
    for (int i = 0; i < all.size(); ++i) {
      const btCollisionObject* o = all[i];
      const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
      const int group = proxy ? proxy->m_collisionFilterGroup : 1, mask = proxy ? proxy->m_collisionFilterMask : -1;
      btCollisionObject* copy;
      if (const btRigidBody* rb = btRigidBody::upcast(o)) {
        const btVector3 invI = rb->getInvInertiaDiagLocal();
        const btVector3 inertia(invI.x() ? 1 / invI.x() : 0, invI.y() ? 1 / invI.y() : 0, invI.z() ? 1 / invI.z() : 0);
        btRigidBody::btRigidBodyConstructionInfo info(rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0, nullptr,
                                                      const_cast<btCollisionShape*>(rb->getCollisionShape()), inertia);
        info.m_startWorldTransform = rb->getWorldTransform();
        info.m_linearDamping = rb->getLinearDamping();
        info.m_angularDamping = rb->getAngularDamping();
        info.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
        info.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(rb->getCollisionFlags());
        body->setFlags(rb->getFlags());
        body->setLinearFactor(rb->getLinearFactor());
        body->setAngularFactor(rb->getAngularFactor());
        body->setLinearVelocity(rb->getLinearVelocity());
        body->setAngularVelocity(rb->getAngularVelocity());
        body->setCcdMotionThreshold(rb->getCcdMotionThreshold());
        body->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
        copy = body.get();
        copy->setFriction(o->getFriction());
        copy->setRestitution(o->getRestitution());
        copy->setRollingFriction(o->getRollingFriction());
        copy->setContactProcessingThreshold(o->getContactProcessingThreshold());
        copy->setActivationState(o->getActivationState());
        world.addRigidBody(body.get(), group, mask);
        body->setGravity(rb->getGravity());  // after adding: the world sets its own
        if (!rb->isStaticOrKinematicObject() && o->getUserIndex2() == kBodyObject) {
          capped.push_back(body.get());
          angularCaps.push_back(game.bodies[size_t(o->getUserIndex())].maxAngularVelocity);
        }
        objects.push_back(std::move(body));
      } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
        obj->setWorldTransform(o->getWorldTransform());
        obj->setCollisionFlags(o->getCollisionFlags());
        obj->setFriction(o->getFriction());
        obj->setRestitution(o->getRestitution());
        obj->setRollingFriction(o->getRollingFriction());
        obj->setContactProcessingThreshold(o->getContactProcessingThreshold());
        copy = obj.get();
        world.addCollisionObject(obj.get(), group, mask);
        objects.push_back(std::move(obj));
      }
      copies[size_t(i)] = copy;
    }
    // Pairs the game's filter turns away (a figure's own limbs) are ignored natively.
    auto& gd = *game.dispatcher;
    for (int i = 0; i < all.size(); ++i)
      for (int j = i + 1; j < all.size(); ++j)
        if (dispatcher.btCollisionDispatcher::needsCollision(copies[size_t(i)], copies[size_t(j)]) &&
            !gd.needsCollision(all[i], all[j])) {
          copies[size_t(i)]->setIgnoreCollisionCheck(copies[size_t(j)], true);
          copies[size_t(j)]->setIgnoreCollisionCheck(copies[size_t(i)], true);
        }
    auto copyOf = [&](const btRigidBody& b) -> btRigidBody& {
      for (int i = 0; i < all.size(); ++i)
        if (all[i] == &b) return *btRigidBody::upcast(copies[size_t(i)]);
      return btTypedConstraint::getFixedBody();
    };
    for (int i = 0; i < gw.getNumConstraints(); ++i) {
      auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(const_cast<btDiscreteDynamicsWorld&>(gw).getConstraint(i));
      if (!c) continue;
      auto* cc = c;
      auto j = std::make_unique<btGeneric6DofSpring2Constraint>(copyOf(c->getRigidBodyA()), copyOf(c->getRigidBodyB()),
                                                                c->getFrameOffsetA(), c->getFrameOffsetB(),
                                                                c->getRotationOrder());
      *j->getTranslationalLimitMotor() = *cc->getTranslationalLimitMotor();
      for (int k = 0; k < 3; ++k) *j->getRotationalLimitMotor(k) = *cc->getRotationalLimitMotor(k);
      for (int axis = 0; axis < 6; ++axis)
        for (int param : {BT_CONSTRAINT_STOP_ERP, BT_CONSTRAINT_STOP_CFM, BT_CONSTRAINT_CFM})
          j->setParam(param, cc->getParam(param, axis), axis);
      j->setEnabled(c->isEnabled());
      bool linkedCollide = true;  // the game joins limbs with their collisions off
      for (int k = 0; k < c->getRigidBodyA().getNumConstraintRefs(); ++k)
        if (c->getRigidBodyA().getConstraintRef(k) == c) linkedCollide = false;
      world.addConstraint(j.get(), !linkedCollide);
      joints.push_back(std::move(j));
    }
  }
  ~RawScene() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  // The game's speed caps, before and after each step.
  void cap() {
    const float max2 = maxSpeed * maxSpeed;
    for (size_t i = 0; i < capped.size(); ++i) {
      btRigidBody* rb = capped[i];
      if (!rb->isActive()) continue;
      const btVector3 v = rb->getLinearVelocity();
      if (v.length2() > max2) rb->setLinearVelocity(v * (maxSpeed / v.length()));
      const btVector3 w = rb->getAngularVelocity();
      const float mw = angularCaps[i];
      if (w.length2() > mw * mw) rb->setAngularVelocity(w * (mw / w.length()));
    }
  }
  double step() {
    const double t0 = now();
    cap();
    if (substeps == 1)
      world.stepSimulation(dt, 0, dt);
    else
      world.stepSimulation(dt, substeps, dt / btScalar(substeps) * btScalar(1 - 1e-5));
    cap();
    return now() - t0;
  }
};

// Mean height of the moving bodies (a single limb's place is too chaotic to compare).
float restHeight(const btCollisionObjectArray& all) {
  double sum = 0;
  int n = 0;
  for (int i = 0; i < all.size(); ++i) {
    const btRigidBody* rb = btRigidBody::upcast(all[i]);
    if (!rb || rb->isStaticOrKinematicObject()) continue;
    sum += rb->getWorldTransform().getOrigin().y();
    ++n;
  }
  return n ? float(sum / n) : 0.0f;
}

struct Round {
  double game = 0, raw = 0;  // mean seconds per step
  float gameFall = 0, rawFall = 0, gameRest = 0, rawRest = 0;
};

// One round: a fresh scene, copied at once to raw Bullet; each half then runs the same
// drop, landing and settling, step by step in turn (the game's objects are only read
// by the copy), so drift in the machine's load hits both alike.
Round round(int figures) {
  GameScene game(figures);
  RawScene raw(*game.world);
  Round r;
  for (int i = 0; i < kStepsPerRound; ++i) {
    r.raw += raw.step();
    r.game += game.step();
    if (i + 1 == kFallSteps) {
      r.gameFall = restHeight(game.world->world->getCollisionObjectArray());
      r.rawFall = restHeight(raw.world.getCollisionObjectArray());
    }
  }
  r.game /= kStepsPerRound;
  r.raw /= kStepsPerRound;
  // Without the game's corrections a heap of limbs still slides and sinks for seconds
  // after the timed steps; the rest probe waits until both halves lie still.
  for (int i = 0; i < kSettleSteps; ++i) raw.step(), game.step();
  r.gameRest = restHeight(game.world->world->getCollisionObjectArray());
  r.rawRest = restHeight(raw.world.getCollisionObjectArray());
  return r;
}

// The least disturbed round: the machine's other load only ever adds time.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int runPhysicsBench(int argc, char** argv) {
  int rounds = 15;
  std::vector<int> counts{1, 8, 16};
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--figures") counts = {std::max(1, std::atoi(argv[i + 1]))};
  }
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do
  bench::registerAll();

  double worst = 0;
  bool agree = true;
  for (int figures : counts) {
    std::vector<double> game, raw;
    Round last;
    round(figures);  // warm caches and allocators
    // Fewer rounds for the large scenes: each takes seconds.
    const int n = std::max(3, rounds / std::max(1, figures / 4));
    for (int r = 0; r < n; ++r) {
      last = round(figures);
      game.push_back(last.game);
      raw.push_back(last.raw);
    }
    const double g = fastest(game), w = fastest(raw);
    const bool same = std::fabs(last.gameFall - last.rawFall) <= kFallTolerance &&
                      std::fabs(last.gameRest - last.rawRest) <= kRestTolerance;
    std::printf(
        "physics x%d (%d bodies): game fixed phase %.1f us/step, raw bullet %.1f us/step, ratio %.3f "
        "(mean body height falling %.4f vs %.4f, at rest %.3f vs %.3f%s)\n",
        figures, 16 * figures, 1e6 * g, 1e6 * w, g / w, last.gameFall, last.rawFall, last.gameRest, last.rawRest,
        same ? "" : ": DISAGREE");
    worst = std::max(worst, g / w);
    agree = agree && same;
  }
  if (std::getenv("RAGFLING_BENCH_PHASES")) {
    rf::profile::forEach(
        [](const rf::profile::Entry& e, void*) {
          if (e.calls) std::printf("  %-18s %8.2f us/call\n", e.name, 1e6 * e.seconds / double(e.calls));
        },
        nullptr);
  }
  std::printf("ratio=%.3f\n", worst);
  return agree && worst <= kGoal ? 0 : 1;
}
