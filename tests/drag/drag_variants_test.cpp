// The three alternative drag controllers and the soft-particle selection, fed whole
// touches through the input system on the virtual clock.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "drag/force_point_1.h"
#include "drag/force_point_not_force.h"
#include "drag/force_point_soft_zo.h"
#include "drag/nearest_joint_picker.h"
#include "drag/nearest_soft_select.h"
#include "drag_fixture.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/softbody/soft_body.h"
#include "engine/softbody/soft_body_solver.h"
#include "engine/softbody/soft_particle_picker.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;

enum class Kind { One, Soft, NotForce };

// Each test calls make(), sets fields on the still inactive controller, then go(). Members are
// initialised in the order they are declared, so cameraObject has to stay above camera, and both
// rely on the engine the base class has already built.
struct VariantTest : DragFixture {
  rf::InputSystem& input = engine.system<rf::InputSystem>();
  GameObject* cameraObject = object("Main Camera", vec3(0, 0, -10), nullptr, "MainCamera");
  rf::Camera* camera = cameraObject->addComponent<rf::Camera>();
  GameObject* finger = object("Finger", vec3(0));
  GameObject* controller = nullptr;
  NearestJointPicker* picker = nullptr;
  DragVariant* drag = nullptr;
  rf::LineRenderer* line = nullptr;

  VariantTest() {
    input.setLive(false);
    GameObject* state = object("GameManager", vec3(0));
    // Deactivated before the component is added, so the manager serves only as a holder for the
    // finger icon reference.
    state->setActive(false);
    auto* gm = state->addComponent<GameManager>();
    gm->fingerIcon = finger;
    GameManager::instance = gm;
  }
  // The instance is static and would outlive this test's objects. This destructor runs before the
  // base class's, while the engine still exists.
  ~VariantTest() override { GameManager::instance.reset(); }

  // May be called several times in one test, but the previous controller must be destroyed first,
  // or both would answer the same touch.
  DragVariant* make(Kind kind) {
    controller = object("Controller", vec3(0));
    // Inactive until go(), so the spring, damping, puppet and particle picker a test assigns are
    // in place before the drag starts up.
    controller->setActive(false);
    picker = controller->addComponent<NearestJointPicker>();
    if (kind == Kind::One) drag = controller->addComponent<forcePoint1>();
    if (kind == Kind::Soft) drag = controller->addComponent<forcePointSoftZo>();
    if (kind == Kind::NotForce) drag = controller->addComponent<forcePointNotForce>();
    drag->mainCamera = camera;
    line = object("Line", vec3(0), controller)->addComponent<rf::LineRenderer>();
    return drag;
  }
  void go() {
    controller->setActive(true);
    engine.frame();
  }
  rf::vec2 px(vec3 world) const { return rf::vec2(camera->worldToScreenPoint(world)); }
  void down(vec3 w) {
    input.queuePointerDown(px(w));
    engine.frame();
  }
  void move(vec3 w) {
    input.queuePointerMove(px(w));
    engine.frame();
  }
  // Releases where the pointer already is, so letting go adds no movement of its own.
  void up() {
    input.queuePointerUp(rf::Input::mousePosition());
    engine.frame();
  }
  rf::Puppet* puppetOn(const char* name) { return object(name, vec3(0, 50, 0))->addComponent<rf::Puppet>(); }
  // The RagdollRef on the parent is what makes this a figure's part; a plain part() without such a
  // parent stands for a loose prop.
  GameObject* figurePart(vec3 pos, const char* name = "chest") {
    GameObject* root = object("Figure", vec3(0));
    root->addComponent<RagdollRef>()->ragdollNumber = 1;
    return part(name, pos, root);
  }
  // Grabs the part at the origin, holds the finger 1 unit to its right for `frames`,
  // and gives the part's speed along x.
  float pullSpeed(GameObject* g, int frames = 6) {
    down(vec3(0));
    move(vec3(1, 0, 0));
    for (int i = 0; i < frames; ++i) engine.frame();
    // Read before up(), while the pull still acts. The move's own frame counts too, so the default
    // of 6 means 7 frames of pulling.
    const float vx = g->getComponent<rf::Rigidbody>()->velocity().x;
    up();
    return vx;
  }
};

// The pull each law gives for the same stretch, as a share of L x springForce.
TEST_F(VariantTest, ForceLawsScaleTheSpringAsEachVariantSays) {
  // With forcePoint1 the damping scales the whole pull by 1 - damping: 0.5 leaves half and 1
  // leaves nothing. forcePointNotForce pulls the loose spike in full but not the figure's chest.
  struct Case {
    Kind kind;
    float damping;
    const char* name;
    float share;
  } cases[] = {
      {Kind::One, 0.0f, "chest", 1.0f},     {Kind::One, 0.5f, "chest", 0.5f},
      {Kind::One, 1.0f, "chest", 0.0f},     {Kind::Soft, 0.0f, "chest", 1.0f},
      {Kind::NotForce, 0.0f, "spike", 1.0f}, {Kind::NotForce, 0.0f, "chest", 0.0f},
  };
  // The first row sets the reference, so it must be one with a share of 1. Comparing ratios keeps
  // the test free of the physics step's own scale factors.
  float reference = 0;
  for (const Case& c : cases) {
    make(c.kind);
    // A tiny spring hardly moves the part in these few frames, so the stretch stays close to 1
    // unit in every row.
    drag->springForce = 0.01f;
    drag->dampingFactor = c.damping;
    GameObject* g = std::string(c.name) == "spike" ? part("spike", vec3(0), nullptr, "") : figurePart(vec3(0), c.name);
    go();
    const float v = pullSpeed(g);
    if (reference == 0) reference = v;
    ASSERT_GT(reference, 0.0f);
    EXPECT_NEAR(v / reference, c.share, 0.02f) << int(c.kind) << " damping " << c.damping << " " << c.name;
    // Destroying the root takes the Figure parent along with the chest; the spike has no parent
    // and is its own root.
    rf::destroyImmediate(g->transform().root()->gameObject());
    rf::destroyImmediate(controller);
    engine.frame();
  }
}

TEST_F(VariantTest, DefaultsOfTheThreeVariants) {
  EXPECT_EQ(forcePoint1().dampingFactor, 0.5f);
  EXPECT_EQ(forcePointSoftZo().dampingFactor, 20.0f);
  EXPECT_EQ(forcePointNotForce().dampingFactor, 20.0f);
  for (DragVariant* d : std::initializer_list<DragVariant*>{new forcePoint1, new forcePointSoftZo, new forcePointNotForce}) {
    // Takes ownership of the raw pointer on each pass. The checks are EXPECT and not ASSERT, since
    // an early return would leak the variants not yet reached.
    std::unique_ptr<DragVariant> own(d);
    EXPECT_EQ(d->springForce, 1000000.0f);
    EXPECT_EQ(d->cameraDistanceFromx, 10.0f);
    EXPECT_EQ(d->distanceAllowedForLine, 5.0f);
    EXPECT_FALSE(d->ifbuttonIsJustDown);
  }
}

TEST_F(VariantTest, ATouchInTheBottomTenthPicksNothingInAnyVariant) {
  for (Kind kind : {Kind::One, Kind::Soft, Kind::NotForce}) {
    make(kind);
    drag->springForce = 0.01f;
    const vec3 low(0, -5.3f, 0);
    GameObject* g = figurePart(low);
    go();
    // Guards the setup: the limit is 234 px of 2340. The finger lands right on the part, so only
    // the bottom-tenth rule can keep it from being picked.
    ASSERT_LT(px(low).y, 0.1f * float(rf::Screen::height()));
    down(low);
    move(low + vec3(1, 0, 0));
    for (int i = 0; i < 5; ++i) engine.frame();
    EXPECT_FALSE(picker->closestCollider) << int(kind);
    EXPECT_FALSE(drag->ifbuttonIsJustDown) << int(kind);
    EXPECT_EQ(g->getComponent<rf::Rigidbody>()->velocity().x, 0.0f) << int(kind);
    up();
    EXPECT_TRUE(drag->ifbuttonIsJustDown) << "release sets it";
    rf::destroyImmediate(g->transform().root()->gameObject());
    rf::destroyImmediate(controller);
    engine.frame();
  }
}

TEST_F(VariantTest, NotForceOnAFigurePartDrawsNothingButIsPickedWhileHeld) {
  auto* notForce = static_cast<forcePointNotForce*>(make(Kind::NotForce));
  rf::Puppet* p = puppetOn("Puppet");
  // Starts at 1 so that the drop to 0.55 on touch shows.
  p->pinWeight = 1;
  notForce->puppet = p;
  GameObject* g = figurePart(vec3(0));
  go();
  down(vec3(0));
  EXPECT_EQ(p->pinWeight, 0.55f);  // every touch start
  move(vec3(1, 0, 0));
  engine.frame();
  EXPECT_TRUE(notForce->IsPicked);
  EXPECT_FALSE(line->enabled());
  EXPECT_FALSE(finger->activeSelf());
  // The part has no gravity, so any speed at all would have to come from the drag.
  EXPECT_EQ(g->getComponent<rf::Rigidbody>()->velocity().x, 0.0f);
  EXPECT_EQ(p->pinWeight, 0.55f);  // held: left alone
  up();
  EXPECT_FALSE(notForce->IsPicked);
}

TEST_F(VariantTest, HeldPinsOfOneFigure) {
  // forcePoint1 goes limp while held whatever was picked; forcePointSoftZo only for a figure.
  for (Kind kind : {Kind::One, Kind::Soft}) {
    make(kind);
    rf::Puppet* p = puppetOn("Puppet");
    drag->puppet = p;
    GameObject* prop = part("crate", vec3(0), nullptr, "");
    go();
    down(vec3(0));
    engine.frame();
    // The crate belongs to no figure, which is what separates the two variants; the release below
    // writes 0.55 in both.
    EXPECT_EQ(p->pinWeight, kind == Kind::One ? 0.01f : 1.0f) << int(kind);
    up();
    EXPECT_EQ(p->pinWeight, 0.55f);
    rf::destroyImmediate(prop);
    rf::destroyImmediate(p->gameObject());
    rf::destroyImmediate(controller);
    engine.frame();
  }
}

TEST_F(VariantTest, ASoftParticleNearerThanTheJointTakesTheTouchAndTheJointStays) {
  for (Kind kind : {Kind::One, Kind::Soft}) {
    make(kind);
    drag->springForce = 0.01f;
    // No damping gives forcePoint1 its full pull, so a joint that stays still cannot be put down
    // to damping.
    drag->dampingFactor = 0;
    GameObject* jelly = object("Jelly", vec3(0));
    auto* body = jelly->addComponent<rf::SoftBody>();
    body->size = vec3(0.6f);
    body->resolution = 3;
    auto* particles = controller->addComponent<rf::SoftParticlePicker>();
    particles->softBody = body;
    particles->camera = camera;
    drag->softParticlePicker = particles;
    GameObject* g = figurePart(vec3(0.9f, 0, 0));
    go();
    // Read after go() has run a frame with the size and resolution set above. A body 0.6 wide ends
    // short of the joint at x = 0.9, so a touch on its corner is nearer to a particle.
    const vec3 corner = body->particlePosition(0);
    down(corner);
    EXPECT_GE(particles->pickedParticle, 0);
    EXPECT_TRUE(drag->isSoftBodyPicked) << int(kind);
    move(corner + vec3(0, 1, 0));
    for (int i = 0; i < 5; ++i) engine.frame();
    EXPECT_EQ(g->getComponent<rf::Rigidbody>()->velocity(), vec3(0.0f)) << int(kind);
    EXPECT_FALSE(line->enabled());
    up();
    EXPECT_FALSE(drag->isSoftBodyPicked);
    rf::destroyImmediate(g->transform().root()->gameObject());
    rf::destroyImmediate(jelly);
    rf::destroyImmediate(controller);
    engine.frame();
  }
}

TEST_F(VariantTest, NearestParticleNeedsAllThreeAndGivesSolverIndices) {
  GameObject* pool = object("Solver", vec3(0));
  auto* solver = pool->addComponent<rf::SoftBodySolver>();
  auto* a = object("A", vec3(-2, 1, 0), pool)->addComponent<rf::SoftBody>();
  auto* b = object("B", vec3(2, 1, 0), pool)->addComponent<rf::SoftBody>();
  a->resolution = b->resolution = 2;
  GameObject* holder = object("Select", vec3(0));
  auto* select = holder->addComponent<NearestSoftSelect>();
  engine.frame();
  // Resolution 2 gives 2 x 2 x 2 = 8 particles a body. A takes solver indices 0 to 7 and B 8 to
  // 15, which the index checks below rely on.
  ASSERT_EQ(solver->particleCount(), 16);

  select->softbody = b;
  select->solver = solver;
  // A marker value: with the target still unset the call must return without writing the index or
  // the distance.
  select->nearestParticleIndex = 7;
  select->NearestParticle(vec3(2.5f, 1.5f, 0.5f));  // no target
  EXPECT_EQ(select->nearestParticleIndex, 7);
  EXPECT_EQ(select->minDistanceSquared, 0.0f);

  select->target = holder;
  // The 0.01 offset tells a distance from its square: 0.01 passes the tolerance of 1e-4 below,
  // while 0.0001 would miss it.
  const vec3 nearB = b->particlePosition(3) + vec3(0.01f, 0, 0);
  select->NearestParticle(nearB);
  EXPECT_EQ(select->nearestParticleIndex, 8 + 3);
  EXPECT_NEAR(select->minDistanceSquared, 0.01f, 1e-4f);  // the distance itself
  // The point lies exactly on one of A's particles, yet the answer must still come from B's range,
  // 8 and up.
  select->NearestParticle1(a->particlePosition(0));  // walks only B
  EXPECT_GE(select->nearestParticleIndex, 8);
  select->softbody = a;
  select->NearestParticle1(a->particlePosition(5));
  // A comes first in the solver, so its own index 5 is also the solver index.
  EXPECT_EQ(select->nearestParticleIndex, 5);
}

}  // namespace
