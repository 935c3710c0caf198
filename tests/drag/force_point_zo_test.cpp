// The drag controller: the spring step on its own, then whole touches fed through the
// input system on the virtual clock (each 1/60 s frame holds at most one 0.02 s step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "drag/force_point_zo.h"
#include "drag/nearest_joint_picker.h"
#include "drag/nearest_soft_select.h"
#include "drag_fixture.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;

// Stands in for the soft-body facility's particle picker: a registered closestDistance.
struct FakeParticlePicker : rf::Behaviour {
  float closestDistance = FLT_MAX;
  static void reflect(rf::TypeBuilder<FakeParticlePicker>& t) {
    t.field("closestDistance", &FakeParticlePicker::closestDistance);
  }
};

struct DragTest : DragFixture {
  rf::InputSystem& input = engine.system<rf::InputSystem>();
  GameObject* cameraObject = object("Main Camera", vec3(0, 0, -10), nullptr, "MainCamera");
  rf::Camera* camera = cameraObject->addComponent<rf::Camera>();
  GameObject* canvas = nullptr;
  GameObject* finger = nullptr;
  GameObject* settingsWindow = nullptr;
  GameObject* controller = nullptr;
  NearestJointPicker* picker = nullptr;
  forcePointZo* drag = nullptr;
  rf::LineRenderer* line = nullptr;

  DragTest() {
    input.setLive(false);
    engine.system<rf::UiSystem>();
    rf::registerType<FakeParticlePicker>("DragTestParticlePicker");
    canvas = object("Canvas", vec3(0));
    canvas->addComponent<rf::Canvas>();
    finger = object("Finger", vec3(0), canvas);
    finger->addComponent<rf::RectTransform>();
    settingsWindow = object("Settings", vec3(0));
    settingsWindow->setActive(false);
    GameObject* state = object("GameManager", vec3(0));
    state->setActive(false);  // only its references are used here
    auto* gm = state->addComponent<GameManager>();
    gm->fingerIcon = finger;
    gm->settingsWindow = settingsWindow;
    GameManager::instance = gm;

    controller = object("Controller", vec3(0));
    controller->setActive(false);
    picker = controller->addComponent<NearestJointPicker>();
    drag = controller->addComponent<forcePointZo>();
    drag->mainCamera = camera;
    line = object("Line", vec3(0), controller)->addComponent<rf::LineRenderer>();
  }
  ~DragTest() override { GameManager::instance.reset(); }

  void go() {
    controller->setActive(true);
    engine.frame();  // start
  }
  rf::vec2 px(vec3 world) const { return rf::vec2(camera->worldToScreenPoint(world)); }
  // Frames until one more physics step has run.
  void step() {
    const double before = engine.time().fixedTime;
    while (engine.time().fixedTime == before) engine.frame();
  }
  void down(vec3 world) {
    input.queuePointerDown(px(world));
    engine.frame();
  }
  void move(vec3 world) {
    input.queuePointerMove(px(world));
    engine.frame();
  }
  void up() {
    input.queuePointerUp(rf::Input::mousePosition());
    engine.frame();
  }
  rf::Puppet* puppetOn(const char* name) {
    return object(name, vec3(0, 50, 0))->addComponent<rf::Puppet>();  // no muscles: only its weights
  }
  // A figure root with its record, and a free 1 kg part at `pos`.
  GameObject* figurePart(float number, vec3 pos, const char* name = "chest") {
    GameObject* root = object("Figure", vec3(0));
    root->addComponent<RagdollRef>()->ragdollNumber = number;
    return part(name, pos, root);
  }
};

TEST_F(DragTest, TheStandardSpringIs30WhateverTheSceneSays) {
  struct Case {
    bool standard;
    float scene;
    float expected;
  } cases[] = {{true, 500, 30}, {true, 1000000, 30}, {false, 500, 500}, {false, 1000000, 1000000}};
  for (const Case& c : cases) {
    GameObject* g = object("c", vec3(0));
    g->setActive(false);
    auto* f = g->addComponent<forcePointZo>();
    f->setStandardValue = c.standard;
    f->springForce = c.scene;
    g->setActive(true);
    engine.frame();
    EXPECT_EQ(f->springForce, c.expected) << c.standard << " " << c.scene;
    rf::destroyImmediate(g);
  }
  EXPECT_EQ(forcePointZo().springForce, 1000000.0f);
  EXPECT_EQ(forcePointZo().dampingFactor, 1.0f);
}

TEST_F(DragTest, FirstFrameTakesThePickerHidesTheLineAndTheIcon) {
  go();
  EXPECT_EQ(drag->selectNearestJoint.get(), picker);
  EXPECT_EQ(drag->lineDrawer.get(), line);
  EXPECT_FALSE(line->enabled());
  EXPECT_FALSE(finger->activeSelf());
  EXPECT_EQ(drag->selectNearestSoft.get(), nullptr) << "none on this controller";
}

// The spring step alone: velocity change after one 0.02 s step of a 1 kg body is
// F x 0.02 x 1000 x 0.02, i.e. 0.4 x F. With one substep the spring is worked out once
// for the step, so the formula shows as it stands.
TEST_F(DragTest, SpringMinusDampingAndOnlyDampingOnThePart) {
  rf::PhysicsSystem::get().world().setSubsteps(1);
  go();
  GameObject* chest = part("chest", vec3(1, 0, 0));
  auto* rb = chest->getComponent<rf::Rigidbody>();
  picker->closestCollider = chest->getComponent<rf::Collider>();
  picker->closestBody = rb;
  struct Case {
    vec3 pointer;
    vec3 velocity;
    vec3 dv;
    float magnitude;
  } cases[] = {
      {vec3(3, 0, 0), vec3(0), vec3(0.4f * 60, 0, 0), 60},       // 2 units x 30
      {vec3(1, 0, 0), vec3(0, 5, 0), vec3(0, -0.4f * 5, 0), 0},  // on the part: damping only
      {vec3(1, -1, 0), vec3(0, -2, 0), vec3(0, 0.4f * (-30 + 2), 0), 30},
  };
  for (const Case& c : cases) {
    chest->transform().setPosition(vec3(1, 0, 0));
    rb->setVelocity(c.velocity);
    step();  // teleport and velocity take effect
    rb->setVelocity(c.velocity);
    chest->transform().setPosition(vec3(1, 0, 0));
    step();
    const vec3 v0 = rb->velocity();
    const vec3 j = chest->transform().position();
    drag->currentMousePositionWithRespToWorld = c.pointer + (j - vec3(1, 0, 0));
    drag->applyforceToDoll(j);
    EXPECT_NEAR(drag->forceMagnitude, c.magnitude, 1e-3f);
    step();
    const vec3 dv = rb->velocity() - v0;
    EXPECT_NEAR(dv.x, c.dv.x, 1e-3f) << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(dv.y, c.dv.y, 1e-3f) << c.pointer.x << "," << c.pointer.y;
  }
  EXPECT_TRUE(line->enabled()) << "the first pulling step shows the line";
  EXPECT_TRUE(finger->activeSelf());
}

TEST_F(DragTest, AHandPassesThePullUpTheArm) {
  rf::PhysicsSystem::get().world().setSubsteps(1);
  go();
  // upperarm (collider + body) > forearm (collider + body) > hand (collider + body)
  GameObject* upper = part("upperarm.l", vec3(0, 2, 0));
  GameObject* fore = part("forearm.l", vec3(0, 1, 0), upper);
  GameObject* hand = part("hand.l", vec3(0, 0, 0), fore);
  // and a hand whose parent has no collider
  GameObject* wrist = object("wrist", vec3(5, 0, 0));
  GameObject* lone = part("hand.r", vec3(5, 0, 0), wrist);
  auto rbOf = [](GameObject* g) { return g->getComponent<rf::Rigidbody>(); };
  step();

  auto pull = [&](GameObject* picked, vec3 offset, vec3 velocity) {
    picker->closestCollider = picked->getComponent<rf::Collider>();
    picker->closestBody = rbOf(picked);
    rbOf(picked)->setVelocity(velocity);
    step();
    const vec3 j = picked->transform().position();
    drag->currentMousePositionWithRespToWorld = j + offset;
    drag->applyforceToDoll(j);
  };
  pull(hand, vec3(1, 0, 0), vec3(0));
  const vec3 upperV = rbOf(upper)->velocity(), foreV = rbOf(fore)->velocity(), handV = rbOf(hand)->velocity();
  step();
  EXPECT_NEAR(rbOf(upper)->velocity().x - upperV.x, 1.1f * 0.4f * 30, 1e-3f)
      << "the grandparent's body, 1.1 x";
  EXPECT_NEAR(rbOf(fore)->velocity().x - foreV.x, 0, 1e-5f);
  EXPECT_NEAR(rbOf(hand)->velocity().x - handV.x, 0, 1e-5f);

  // Without a collider on the parent: the hand's own body, the damping no longer than
  // the spring (30 here, against 100 of velocity x damping).
  pull(lone, vec3(0, 1, 0), vec3(0, -100, 0));
  const vec3 v0 = rbOf(lone)->velocity();
  step();
  EXPECT_NEAR(rbOf(lone)->velocity().y - v0.y, 1.1f * 0.4f * (30 + 30), 1e-2f);
}

// In the game's world (16 substeps) the spring follows the part through the step: a
// light part (0.2 kg) on the levels' damping (2.5) settles on the finger. Worked out
// once per step, the damping alone (2.5 x 20 N per unit/s against 0.2 kg) would throw
// it back and forth ever harder.
TEST_F(DragTest, ALightPartOnTheLevelsDampingSettlesOnTheFinger) {
  go();
  GameObject* foot = part("foot.l", vec3(0, 0, 0));
  auto* rb = foot->getComponent<rf::Rigidbody>();
  rb->setMass(0.2f);
  picker->closestCollider = foot->getComponent<rf::Collider>();
  picker->closestBody = rb;
  drag->dampingFactor = 2.5f;
  float fastest = 0;
  for (int i = 0; i < 50; ++i) {
    drag->currentMousePositionWithRespToWorld = vec3(1, 0.5f, 0);  // each frame sets it from the pointer
    drag->applyforceToDoll(foot->transform().position());
    step();
    fastest = std::max(fastest, glm::length(rb->velocity()));
  }
  EXPECT_LT(glm::distance(foot->transform().position(), vec3(1, 0.5f, 0)), 0.01f);
  EXPECT_LT(glm::length(rb->velocity()), 0.01f);
  EXPECT_LT(fastest, 30.0f);
}

TEST_F(DragTest, ATouchPullsThePartTowardTheFingerAndTheLineFollows) {
  GameObject* chest = figurePart(1, vec3(0));
  rf::Puppet* puppet = puppetOn("Puppet");
  drag->puppet = puppet;
  go();
  down(vec3(0.5f, 0, 0));
  EXPECT_EQ(picker->closestCollider->gameObject(), chest);
  EXPECT_NEAR(picker->closestDistance, 0.5f, 1e-4f);
  EXPECT_NEAR(drag->startPos.x, 0.5f, 1e-4f);
  EXPECT_TRUE(drag->isPicked);
  move(vec3(2, 1, 0));
  for (int i = 0; i < 30; ++i) engine.frame();
  EXPECT_GT(chest->transform().position().x, 0.5f);
  EXPECT_GT(chest->transform().position().y, 0.2f);
  EXPECT_FLOAT_EQ(puppet->pinWeight, 0.01f);
  EXPECT_FLOAT_EQ(puppet->mappingWeight, 1.0f);
  EXPECT_TRUE(line->enabled());
  EXPECT_NEAR(glm::distance(line->getPosition(1), vec3(2, 1, 0)), 0, 1e-3f);
  EXPECT_TRUE(finger->activeSelf());
  EXPECT_NEAR(glm::distance(finger->getComponent<rf::RectTransform>()->position(), px(vec3(2, 1, 0))), 0,
              0.5f);

  up();
  EXPECT_FALSE(line->enabled());
  EXPECT_FALSE(finger->activeSelf());
  EXPECT_EQ(picker->closestDistance, FLT_MAX);
  EXPECT_EQ(picker->choosenRagdoll, 0.0f);
  EXPECT_EQ(drag->forceMagnitude, 0.0f);
  EXPECT_FLOAT_EQ(puppet->pinWeight, 0.55f);
}

TEST_F(DragTest, APickAtFiveOrMoreNeverPullsButTheFigureGoesLimp) {
  for (float gap : {5.0f, 7.0f}) {
    // The screen centre is the point straight ahead, so the pick distance is the gap exactly.
    GameObject* chest = figurePart(1, vec3(gap, 0, 0));
    rf::Puppet* puppet = puppetOn("Puppet");
    drag->puppet = puppet;
    go();
    input.queuePointerDown(rf::vec2(540, 1170));
    engine.frame();
    ASSERT_TRUE(picker->closestCollider);
    ASSERT_EQ(picker->closestDistance, gap);
    for (int i = 0; i < 20; ++i) engine.frame();
    EXPECT_EQ(chest->transform().position(), vec3(gap, 0, 0)) << gap;
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(finger->activeSelf());
    EXPECT_FLOAT_EQ(puppet->pinWeight, 0.01f) << "limp while held";
    up();
    EXPECT_FLOAT_EQ(puppet->pinWeight, 0.55f);
    rf::destroyImmediate(chest->transform().parent()->gameObject());
    rf::destroyImmediate(puppet->gameObject());
  }
}

// A finger that keeps still for 0.1 s steadies the held figure's puppet; moving on or
// letting go ends it.
TEST_F(DragTest, AFingerHeldStillSteadiesTheFigureUntilItMovesOrLetsGo) {
  figurePart(1, vec3(0.5f, 0, 0));
  rf::Puppet* puppet = puppetOn("Puppet");
  drag->puppet = puppet;
  go();
  input.queuePointerDown(rf::vec2(540, 1170));
  engine.frame();
  ASSERT_TRUE(picker->closestCollider);
  for (int i = 0; i < 3; ++i) engine.frame();
  EXPECT_FALSE(puppet->steadied) << "not yet 0.1 s";
  seconds(0.15f);
  EXPECT_TRUE(puppet->steadied);
  for (int i = 0; i < 4; ++i) {
    input.queuePointerMove(rf::vec2(540 + 20 * (i + 1), 1170));
    engine.frame();
  }
  EXPECT_FALSE(puppet->steadied) << "moving";
  seconds(0.15f);
  EXPECT_TRUE(puppet->steadied);
  up();
  EXPECT_FALSE(puppet->steadied) << "let go";
}

// Pin weights while figure N is held, and after release.
TEST_F(DragTest, PinWeightsOfOneAndTwoFigureLevels) {
  struct Case {
    bool two, noback, donegoback;
    float figure;                              // 0: a part without a figure record
    float held0, held1, released0, released1;  // -1: left as it was (0.3)
  } cases[] = {
      {false, false, false, 1, 0.01f, -1, 0.55f, -1},
      {false, true, false, 1, 0.01f, -1, 1, -1},  // one figure goes limp, noback or not
      {false, false, false, 0, -1, -1, 0.55f, -1},
      {false, false, true, 1, 0.01f, -1, 0.01f, -1},  // donegoback: stays limp
      {true, false, false, 1, 0.01f, 0.55f, 0.55f, 0.55f},
      {true, false, false, 2, 0.55f, 0.01f, 0.55f, 0.55f},
      {true, true, false, 2, 1, 1, 1, 1},
      {true, false, false, 0, -1, -1, 0.55f, 0.55f},
      {true, false, true, 2, 0.55f, 0.01f, 0.55f, 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "two " << c.two << " noback " << c.noback << " donegoback "
                                    << c.donegoback << " figure " << c.figure);
    GameObject* root = object("Figure", vec3(0));
    if (c.figure != 0) root->addComponent<RagdollRef>()->ragdollNumber = c.figure;
    part("chest", vec3(0), root);
    rf::Puppet* p0 = puppetOn("Puppet");
    rf::Puppet* p1 = puppetOn("Puppet1");
    p0->pinWeight = p1->pinWeight = 0.3f;
    p0->mappingWeight = p1->mappingWeight = 0.3f;
    drag->puppet = p0, drag->puppet1 = p1;
    drag->istheretwoBody = c.two, drag->noback = c.noback, drag->donegoback = c.donegoback;
    go();
    down(vec3(0.2f, 0, 0));
    step();
    step();
    EXPECT_FLOAT_EQ(p0->pinWeight, c.held0 < 0 ? 0.3f : c.held0);
    EXPECT_FLOAT_EQ(p1->pinWeight, c.held1 < 0 ? 0.3f : c.held1);
    EXPECT_FLOAT_EQ(p0->mappingWeight, c.figure == 1 ? 1.0f : 0.3f);
    EXPECT_FLOAT_EQ(p1->mappingWeight, 0.3f) << "the second figure's mapping is never written";
    up();
    EXPECT_FLOAT_EQ(p0->pinWeight, c.released0 < 0 ? 0.3f : c.released0);
    EXPECT_FLOAT_EQ(p1->pinWeight, c.released1 < 0 ? 0.3f : c.released1);
    rf::destroyImmediate(root);
    rf::destroyImmediate(p0->gameObject());
    rf::destroyImmediate(p1->gameObject());
  }
}

TEST_F(DragTest, ATouchOnAButtonPicksNothingAndSlidingOffPullsNothing) {
  GameObject* chest = figurePart(1, vec3(0));
  GameObject* button = object("Button", vec3(0), canvas);
  auto* rect = button->addComponent<rf::RectTransform>();
  rect->sizeDelta = rf::vec2(200, 200);
  button->addComponent<rf::UiImage>();
  rect->setPosition(px(vec3(0.3f, 0, 0)));
  go();
  // One earlier touch far from the figure, so the picker holds the released distance.
  down(vec3(0, 8, 0));
  up();
  picker->closestCollider = chest->getComponent<rf::Collider>();  // left over from an old pick

  down(vec3(0.3f, 0, 0));
  EXPECT_EQ(picker->closestDistance, FLT_MAX) << "no pick over the interface";
  move(vec3(2, 0, 0));
  for (int i = 0; i < 20; ++i) engine.frame();
  EXPECT_EQ(chest->transform().position(), vec3(0));
  EXPECT_FALSE(line->enabled());
}

TEST_F(DragTest, ACloserSoftParticleIsPreferredOutsideTheBottomTenth) {
  auto* soft = object("Jelly", vec3(0))->addComponent<FakeParticlePicker>();
  drag->softParticlePicker = soft;
  auto* select = controller->addComponent<NearestSoftSelect>();
  GameObject* chest = figurePart(1, vec3(0, 0, 0));
  go();
  EXPECT_EQ(drag->selectNearestSoft.get(), select);
  const float bottom = camera->screenToWorldPoint(vec3(540, 0.05f * 2340, 10)).y;
  struct Case {
    vec3 at;
    float softDistance;
    bool settingsShown;
    bool picked;
  } cases[] = {
      {vec3(0, 1, 0), 0.5f, false, true},   // joint 1 away, particle 0.5
      {vec3(0, 1, 0), 2.0f, false, false},  // the joint is nearer
      {vec3(0, 1, 0), 0.5f, true, false},   // the settings window is open
      {vec3(0, bottom, 0), 0.0f, false, false},
  };
  for (const Case& c : cases) {
    chest->transform().setPosition(c.at + vec3(0, -1, 0));
    step();
    soft->closestDistance = c.softDistance;
    settingsWindow->setActive(c.settingsShown);
    select->nearestParticleIndex = 7;
    down(c.at);
    EXPECT_EQ(drag->isSoftBodyPicked, c.picked) << c.at.y << " " << c.softDistance;
    up();
    EXPECT_FALSE(drag->isSoftBodyPicked);
    EXPECT_EQ(select->nearestParticleIndex, -1);
  }
  drag->PickUpSoft();
  EXPECT_TRUE(drag->isSoftBodyPicked);
  drag->dropSoft();
  EXPECT_FALSE(drag->isSoftBodyPicked);
}

}  // namespace
