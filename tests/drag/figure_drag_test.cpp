// A real figure dragged by the finger at 60 frames a second between walls placed at the
// screen edges: the grabbed part settles under the finger, nothing explodes, no limb
// passes a wall or the floor, and a fling lets the figure fly and come to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drag/boundary_wall.h"
#include "drag/force_point_zo.h"
#include "drag/nearest_joint_picker.h"
#include "drag_fixture.h"
#include "engine/anim/anim_system.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_system.h"
#include "engine/render/camera.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;
namespace hm = rf::humanoid;

// forcePointZo's own values (the standard spring, damping 1: the figure bounces on the
// spring for seconds) and the stiffer spring and damping the level scenes give it for
// the humanoid (about 5 kg), so a fast throw carries the figure with the finger.
struct DragValues {
  bool standard;
  float spring, damping;
};
constexpr DragValues kDefault{true, 0, 1.0f}, kLevel{false, 110, 3.5f};

struct FigureDragTest : DragFixture, ::testing::WithParamInterface<DragValues> {
  rf::InputSystem& input = engine.system<rf::InputSystem>();
  rf::Camera* camera = nullptr;
  rf::Humanoid figure;
  forcePointZo* drag = nullptr;
  NearestJointPicker* picker = nullptr;
  float wallX = 0, topY = 0;

  // Worst values since the last check.
  float maxSpeed = 0, maxStretch = 0, pastWall = -1e9f, minY = 1e9f;
  bool finite = true;

  FigureDragTest() {
    input.setLive(false);
    engine.system<rf::PhysicsSystem>();
    engine.system<rf::AnimSystem>();
    engine.system<rf::PuppetSystem>();

    GameObject* cam = object("Main Camera", vec3(0, 2, -10), nullptr, "MainCamera");
    camera = cam->addComponent<rf::Camera>();
    camera->fieldOfView = 60;
    GameObject* floor = object("Ground", vec3(0, -0.5f, 0), nullptr, "ground");
    floor->addComponent<rf::BoxCollider>()->setSize(vec3(40, 1, 40));
    // A back wall as in the levels: a thrown figure is no longer drawn back to where it
    // stood, so it must be stopped in depth too.
    GameObject* back = object("Back Wall", vec3(0, 0, 4.5f));
    back->addComponent<rf::BoxCollider>()->setSize(vec3(40, 40, 1));
    // Walls one unit thick whose inner faces boundaryWall puts at the screen edges.
    auto wall = [&](const char* tag, vec3 centre, vec3 size) {
      GameObject* w = object(tag, vec3(0, 5, 0), nullptr, tag);
      auto* box = w->addComponent<rf::BoxCollider>();
      box->setSize(size);
      box->setCenter(centre);
      w->addComponent<boundaryWall>();
    };
    wall("rightWall", vec3(0.5f, 0, 0), vec3(1, 20, 8));
    wall("leftWall", vec3(-0.5f, 0, 0), vec3(1, 20, 8));
    wall("topWall", vec3(0, 0.5f, 0), vec3(20, 1, 8));

    rf::HumanoidOptions o;
    o.name = "Dummy";
    figure = rf::buildHumanoid(o);
    figure.animator->play("standing");
    figure.root->addComponent<RagdollRef>()->ragdollNumber = 1;  // as the figure prefab carries it

    GameObject* controller = object("Controller", vec3(0));
    controller->setActive(false);
    picker = controller->addComponent<NearestJointPicker>();
    drag = controller->addComponent<forcePointZo>();
    drag->mainCamera = camera;
    drag->puppet = figure.puppet;
    drag->setStandardValue = GetParam().standard;
    if (!GetParam().standard) drag->springForce = GetParam().spring;
    drag->dampingFactor = GetParam().damping;
    controller->setActive(true);
    engine.frame();  // walls placed, controller set up
    const rf::vec2 hw = boundaryWall::visibleHalfExtents(10, 60, 1080, 2340);
    wallX = hw.y;
    topY = 2 + hw.x;
  }

  rf::Rigidbody* body(int i) const { return figure.puppet->muscle(i).body.get(); }
  rf::vec2 px(vec3 world) const { return rf::vec2(camera->worldToScreenPoint(world)); }
  void frame() {
    engine.frame();
    for (int i = 0; i < figure.puppet->muscleCount(); ++i) {
      rf::Rigidbody* b = body(i);
      const vec3 p = b->position();
      finite = finite && std::isfinite(p.x + p.y + p.z);
      maxSpeed = std::max(maxSpeed, glm::length(b->velocity()));
      pastWall = std::max({pastWall, std::fabs(p.x) - wallX, p.y - topY});
      minY = std::min(minY, p.y);
      if (int parent = figure.puppet->muscle(i).parent; parent >= 0) {
        const float rest = glm::distance(hm::bones()[size_t(i)].pivot, hm::bones()[size_t(parent)].pivot);
        maxStretch = std::max(maxStretch, glm::distance(p, body(parent)->position()) / rest);
      }
    }
  }
  void frames(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) frame();
  }
  // Moves the held finger in a straight line to `to` over `seconds`.
  void slide(vec3 to, float seconds) {
    const rf::vec2 from = rf::Input::mousePosition();
    const int n = std::max(1, static_cast<int>(std::lround(seconds * 60)));
    for (int i = 1; i <= n; ++i) {
      input.queuePointerMove(glm::mix(from, px(to), float(i) / float(n)));
      frame();
    }
  }
  float fastestLimb() const {
    float s = 0;
    for (int i = 0; i < figure.puppet->muscleCount(); ++i) s = std::max(s, glm::length(body(i)->velocity()));
    return s;
  }
  // Limb pivots may sink into a wall or the floor by less than a limb's thickness
  // under a hard push, never further; joints may give, never come apart (the puppet's
  // own limit is twice the rest length).
  void expectSane(const std::string& phase) {
    EXPECT_TRUE(finite) << phase;
    // The stiff drag carries the 5 kg dummy with the finger (a light hand swung on it
    // overshoots a 66 units/s swipe by about a quarter), but no limb may outrun a finger
    // at its fastest: 8 screen heights a second, some 85 units/s at the figure's depth.
    EXPECT_LT(maxSpeed, 85.0f) << phase << ": a limb flew off";
    EXPECT_LT(maxStretch, 2.0f) << phase << ": a joint came apart";
    EXPECT_LT(pastWall, 0.1f) << phase << ": a limb went into a wall";
    EXPECT_GT(minY, -0.15f) << phase << ": a limb went into the floor";
    maxSpeed = 0, maxStretch = 0, pastWall = -1e9f, minY = 1e9f;
  }
};

TEST_P(FigureDragTest, GrabbedChestFollowsTheFingerAndStaysInside) {
  input.queuePointerDown(px(body(hm::Chest)->position()));
  frame();
  ASSERT_TRUE(picker->closestCollider);
  ASSERT_EQ(picker->closestCollider->gameObject()->name(), "chest");

  slide(vec3(0, 3, 0), 0.5f);
  frames(1.0f);
  EXPECT_FLOAT_EQ(figure.puppet->pinWeight, 0.01f);
  // Held still, the chest hangs below the finger by the figure's weight on the spring.
  vec3 last = body(hm::Chest)->position();
  float wobble = 0;
  for (int i = 0; i < 30; ++i) {
    frame();
    wobble = std::max(wobble, glm::distance(body(hm::Chest)->position(), last));
    last = body(hm::Chest)->position();
  }
  EXPECT_LT(glm::distance(last, vec3(0, 3, 0)), 0.8f);
  if (!GetParam().standard) EXPECT_LT(wobble, 0.01f) << "the held figure has settled";
  expectSane("lift");

  // To the right edge of the screen and held there, then across to the left edge.
  slide(vec3(wallX - 0.02f, 3, 0), 0.15f);
  frames(1.0f);
  slide(vec3(-wallX + 0.02f, 2, 0), 0.15f);
  frames(1.0f);
  expectSane("edges");

  // A fling: a fast swipe toward the right wall, let go at its end.
  slide(vec3(0, 3, 0), 0.3f);
  frames(0.5f);
  slide(vec3(wallX - 0.02f, 3.5f, 0), 0.08f);
  input.queuePointerUp(rf::Input::mousePosition());
  frame();
  EXPECT_FLOAT_EQ(figure.puppet->pinWeight, 0.55f);
  frames(4.0f);
  expectSane("fling");
  EXPECT_LT(fastestLimb(), 0.5f) << "the figure comes to rest";
}

TEST_P(FigureDragTest, FastSwipesByTheHandMoveTheArmWithoutTearingIt) {
  input.queuePointerDown(px(body(hm::HandL)->position() + vec3(0, -0.07f, 0)));
  frame();
  ASSERT_EQ(picker->closestCollider->gameObject()->name(), "hand.l");
  for (int k = 0; k < 3; ++k) {
    slide(vec3(2.3f, 3.5f, 0), 0.08f);
    slide(vec3(-2.3f, 0.5f, 0), 0.08f);
  }
  slide(vec3(0, 3, 0), 0.2f);
  frames(1.0f);
  expectSane("swipes");
  EXPECT_LT(glm::distance(body(hm::HandL)->position(), vec3(0, 3, 0)), 1.0f) << "the arm follows the finger";
  input.queuePointerUp(rf::Input::mousePosition());
  frames(5.0f);  // the swipe throws the light dummy high: it lands, gets up, stands still
  expectSane("release");
  EXPECT_LT(fastestLimb(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Damping, FigureDragTest, ::testing::Values(kDefault, kLevel),
                         [](const auto& info) { return info.param.standard ? "Default" : "LevelValue"; });

}  // namespace
