// The rig and break behaviours together with the level's drag controller: the animation
// switch, and a figure broken while the finger holds it.
#include "break_fixture.h"
#include "drag/force_point_zo.h"
#include "drag/nearest_joint_picker.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "ragdoll/ragdoll_anim_manager.h"

namespace ragdoll_test {
namespace {

// Adds a camera, a ground and queued pointer input to the break fixture. The base class is
// constructed first, so engine already exists when input is taken from it.
class DragInterplayTest : public BreakTest {
 protected:
  rf::InputSystem& input = engine.system<rf::InputSystem>();
  rf::Camera* camera = nullptr;

  // Live input is switched off so that the pointer events are the ones the tests queue. The ground
  // box is 1 high and centred at -0.5, which puts its top at y = 0.
  DragInterplayTest() {
    input.setLive(false);
    rf::Screen::setSize(1080, 2340);
    auto* cam = rf::GameObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 2, -10});
    camera = cam->addComponent<rf::Camera>();
    camera->fieldOfView = 60;
    makeBox("Ground", "Untagged", {0, -0.5f, 0}, {40, 1, 40});
  }

  // The controller stays inactive until its fields are filled in, so its components wake with the
  // camera and puppet already set.
  forcePointZo* makeDrag(const Figure& f, bool donegoback) {
    auto* controller = rf::GameObject::create("Controller");
    controller->setActive(false);
    controller->addComponent<NearestJointPicker>();
    auto* drag = controller->addComponent<forcePointZo>();
    drag->mainCamera = camera;
    drag->puppet = f.h.puppet;
    drag->dampingFactor = 4;
    drag->donegoback = donegoback;
    controller->setActive(true);
    return drag;
  }
  // Gives the pixel under which a world point appears; the depth is dropped.
  rf::vec2 px(rf::vec3 world) const { return rf::vec2(camera->worldToScreenPoint(world)); }
};

TEST_F(DragInterplayTest, WithoutADragControllerAPressPausesTheAnimationAndAReleaseResumesIt) {
  Figure f = makeFigure();
  auto* pause = f.h.skeleton->addComponent<ragdollAnimManager>();
  // The component looks up its animator and drag controller by the end of this frame, so
  // everything it should find must exist before it.
  engine.frame();
  EXPECT_EQ(pause->anim.get(), f.h.animator) << "the animator of its own object";
  EXPECT_FALSE(pause->forcePoint);

  input.queuePointerDown({500, 900});
  engine.frame();
  EXPECT_FALSE(f.h.animator->enabled());
  engine.runFrames(5);
  EXPECT_FALSE(f.h.animator->enabled()) << "stays paused while held";
  input.queuePointerUp({500, 900});
  engine.frame();
  EXPECT_TRUE(f.h.animator->enabled());

  // A controller made after the first frame is not seen.
  makeDrag(f, false);
  // The press still pauses the animation, which shows that the late controller was not picked up:
  // with a known controller a press leaves it running.
  input.queuePointerDown({500, 900});
  engine.frame();
  EXPECT_FALSE(f.h.animator->enabled());
}

TEST_F(DragInterplayTest, WithADragControllerTheAnimationFollowsItsIsPickedFlag) {
  Figure f = makeFigure();
  forcePointZo* drag = makeDrag(f, false);
  auto* pause = f.h.skeleton->addComponent<ragdollAnimManager>();
  engine.frame();
  ASSERT_EQ(pause->forcePoint.get(), drag);

  // The controller tracks the finger in isPicked and leaves IsPicked alone, so a
  // touch keeps the animation running.
  input.queuePointerDown(px(f.body(rf::humanoid::Chest).transform().position()));
  engine.runFrames(3);
  EXPECT_TRUE(drag->isPicked);
  EXPECT_TRUE(f.h.animator->enabled());
  // IsPicked and isPicked are two separate fields, and the animation is paused by this one.
  drag->IsPicked = true;  // as a scene may set it
  engine.frame();
  EXPECT_FALSE(f.h.animator->enabled());
  drag->IsPicked = false;
  engine.frame();
  EXPECT_TRUE(f.h.animator->enabled());
}

// Each pass builds a new figure 30 units further on and moves the camera along, so the figure left
// from the first pass is out of the way.
TEST_F(DragInterplayTest, AFigureBrokenWhileHeldWinsAndReleaseRespectsDonegoback) {
  float x = 0;
  for (bool donegoback : {false, true}) {
    SCOPED_TRACE(donegoback ? "donegoback" : "normal release");
    Figure f = makeFigure({x, 0, 0}, 1, 1);  // figure number 1: the picker reports it
    x += 30;
    camera->transform().setPosition({f.h.root->transform().position().x, 2, -10});
    forcePointZo* drag = makeDrag(f, donegoback);
    engine.frame();

    // Taken before the press, because the body moves once it is dragged. The move and the release
    // both use this fixed point.
    const rf::vec3 chest = f.body(rf::humanoid::Chest).transform().position();
    input.queuePointerDown(px(chest));
    engine.runFrames(2);
    input.queuePointerMove(px(chest + rf::vec3(0.5f, 1, 0)));
    engine.runFrames(10);
    EXPECT_FLOAT_EQ(f.puppet().pinWeight, 0.01f) << "the held figure is limp";

    f.limb(rf::humanoid::ForeArmL).explode();  // a hazard cuts the arm while it is held
    // One win at once, as the figure is the only one its record counts.
    EXPECT_EQ(takeWins(), 1);
    engine.runFrames(10);
    EXPECT_FLOAT_EQ(f.puppet().pinWeight, 0.01f) << "the drag keeps writing its weight";
    // The break sets pinPow while the drag writes pinWeight, so the two do not overwrite each
    // other.
    EXPECT_EQ(f.puppet().pinPow, 8);

    input.queuePointerUp(px(chest + rf::vec3(0.5f, 1, 0)));
    engine.runFrames(2);
    // A normal release raises the weight to 0.55, while donegoback leaves it at the held value of
    // 0.01.
    EXPECT_FLOAT_EQ(f.puppet().pinWeight, donegoback ? 0.01f : 0.55f);
    EXPECT_EQ(f.puppet().pinPow, 8) << "release does not undo the break";
    EXPECT_FALSE(f.puppet().fixTargetTransforms);
    // Cutting the forearm takes the hand with it, but the upper arm above the cut stays connected.
    EXPECT_FALSE(f.puppet().isConnected(rf::humanoid::ForeArmL));
    EXPECT_FALSE(f.puppet().isConnected(rf::humanoid::HandL));
    EXPECT_TRUE(f.puppet().isConnected(rf::humanoid::UpperArmL));
    engine.runFrames(60);
    EXPECT_EQ(takeWins(), 0) << "nothing more to win";
    // Removed at once, or this controller would react to the next pass's press together with the
    // new one.
    rf::destroyImmediate(drag->gameObject());
  }
}

}  // namespace
}  // namespace ragdoll_test
