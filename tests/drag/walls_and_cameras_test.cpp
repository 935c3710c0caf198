// Play-area walls at the screen edges, the fitted field of view, the follow camera,
// the volume that stops it, and the win shake; the real levels' play area keeps the
// figure, whole or in pieces, on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "drag/boundary_wall.h"
#include "drag/change_cam_fov.h"
#include "drag/force_point_zo.h"
#include "drag/follow_camera_zo.h"
#include "drag/set_cam_position.h"
#include "drag/shake_camera_zo.h"
#include "drag_fixture.h"
#include "e2e/level_fixture.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "ragdoll/head_collision_break.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;

// The camera stands at height 3 and z = -10, so a figure at z = 0 is 10 units out and the expected
// wall positions follow from the field of view and the screen size. The tests add a figure and
// walls, run a frame to let the walls place themselves, and compare the result with that geometry.
struct WallTest : DragFixture {
  GameObject* cameraObject = object("Main Camera", vec3(0, 3, -10), nullptr, "MainCamera");
  rf::Camera* camera = cameraObject->addComponent<rf::Camera>();

  // The tag doubles as the object's name and decides which edge the wall takes. The given position
  // shows through on the axes the wall leaves alone.
  GameObject* wall(const char* tag, vec3 pos) {
    GameObject* w = object(tag, pos, nullptr, tag);
    w->addComponent<boundaryWall>();
    return w;
  }
};

TEST_F(WallTest, WallsSitAtTheVisibleEdgesAtTheFiguresDepth) {
  camera->fieldOfView = 60;
  // The pelvis is off centre on purpose: only its depth counts, and the side walls still come out
  // symmetric about the camera. The walls' own depths of 2, 3 and 4 play no part either.
  object("pelvis", vec3(0.3f, 1, 0), nullptr, "ragdoll");  // 10 units in front of the camera
  GameObject* right = wall("rightWall", vec3(0, 1, 2));
  GameObject* left = wall("leftWall", vec3(0, -1, 3));
  GameObject* top = wall("topWall", vec3(0.5f, 0, 4));
  GameObject* other = wall("Untagged", vec3(7, 7, 7));
  engine.frame();

  // Half the visible height 10 units out is 10 tan 30 = 5.774. Half the width is that times 1080 /
  // 2340, or 2.665, and the top edge is at 3 + 5.774 = 8.774.
  const float h = 10 * std::tan(30 * rf::kDeg2Rad);
  EXPECT_NEAR(h, 5.774f, 1e-3f);
  EXPECT_NEAR(right->transform().position().x, 2.665f, 1e-3f);
  EXPECT_NEAR(left->transform().position().x, -2.665f, 1e-3f);
  EXPECT_EQ(right->transform().position().y, 1.0f) << "only x moves";
  EXPECT_EQ(left->transform().position().z, 3.0f);
  EXPECT_NEAR(top->transform().position().y, 3 + h, 1e-3f) << "from the camera's height";
  EXPECT_EQ(top->transform().position().x, 0.5f);
  EXPECT_EQ(other->transform().position(), vec3(7)) << "a wall with none of the tags stays";
  EXPECT_FLOAT_EQ(right->getComponent<boundaryWall>()->distanceToMeasure, 10.0f);

  // At 90 degrees the right edge would be at 10 x 1080 / 2340 = 4.615, so an unchanged 2.665 shows
  // the wall was not placed again.
  camera->fieldOfView = 90;
  engine.frame();
  EXPECT_NEAR(right->transform().position().x, 2.665f, 1e-3f) << "placed once";
}

// The extension fields on a 1080 x 2340 screen, 60 degrees, the figure 10.2 units out:
// measured 0.6 nearer, h = 9.6 tan 30 = 5.543 and w = 2.558.
TEST_F(WallTest, ALimbAgainstAnyWallStaysInViewAndClearOfTheInterfaceBar) {
  camera->fieldOfView = 60;
  object("pelvis", vec3(0, 1, 0.2f), nullptr, "ragdoll");
  // The fields are filled in before the first frame, since a wall is placed once and later changes
  // to them would come too late.
  auto extended = [&](const char* tag) {
    GameObject* w = wall(tag, vec3(0, 1, 0));
    auto* b = w->getComponent<boundaryWall>();
    b->depthReach = 0.6f, b->limbRadius = 0.13f;
    if (std::string(tag) == "topWall") b->interfaceBarHeight = 340;
    return w;
  };
  GameObject* right = extended("rightWall");
  GameObject* left = extended("leftWall");
  GameObject* top = extended("topWall");
  GameObject* front = extended("frontWall");
  GameObject* back = extended("backWall");
  engine.frame();

  const float h = 9.6f * std::tan(30 * rf::kDeg2Rad), w = h * 1080 / 2340;
  // The wall stops a limb's centre, so it stands one limb radius inside the visible edge: 2.558 -
  // 0.13 = 2.428.
  EXPECT_NEAR(right->transform().position().x, w - 0.13f, 1e-3f);
  EXPECT_NEAR(left->transform().position().x, -w + 0.13f, 1e-3f);
  // No interface canvas is live: the default layout's scale, sqrt(1080 x 2340 / (1080 x 1920)).
  const float bar = 340 * std::sqrt(2340.0f / 1920.0f) / 2340 * 2 * h;
  // The 340 layout units scale by 1.104 to about 375 pixels, 0.160 of the screen height, which is
  // 1.778 units at this depth. The wall therefore ends near 3 + 5.543 - 1.778 - 0.13 = 6.63.
  EXPECT_NEAR(top->transform().position().y, 3 + h - bar - 0.13f, 1e-3f);
  EXPECT_NEAR(front->transform().position().z, 0.2f - 0.6f, 1e-5f) << "from the figure's depth";
  EXPECT_NEAR(back->transform().position().z, 0.2f + 0.6f, 1e-5f);
  EXPECT_EQ(front->transform().position().x, 0.0f) << "only z moves";

  // The far corner of a limb pressed into the top right at the front limit is on screen
  // and below the bar.
  const float r = 0.13f;
  // The three wall positions meet at the farthest point a limb's centre can reach toward the top
  // right and the camera.
  const vec3 corner(right->transform().position().x, top->transform().position().y, front->transform().position().z);
  const vec3 px = camera->worldToScreenPoint(corner);
  EXPECT_LE(px.x, 1080.0f);
  EXPECT_LE(px.y, 2340.0f - 340 * std::sqrt(2340.0f / 1920.0f) + 0.5f);
  // Adding the radius back to 2.428 gives 2.558, the visible edge at the front limit, so the
  // limb's side should land on pixel 1080.
  const vec3 limb = camera->worldToScreenPoint(corner + vec3(r, r, 0));
  EXPECT_NEAR(limb.x, 1080.0f, 1.0f) << "a limb's radius from the edge";
}

TEST_F(WallTest, WallsFollowAScreenResizeButNotACameraChange) {
  camera->fieldOfView = 60;
  object("pelvis", vec3(0, 1, 0), nullptr, "ragdoll");
  rf::Screen::setSize(1080, 2400);
  // The fit sets the field of view when its object becomes active, so the limits have to be in
  // place before that.
  cameraObject->setActive(false);
  auto* fit = cameraObject->addComponent<ChangeCamFOV>();
  fit->minHeight = 1280, fit->maxHeight = 2400, fit->minFieldOfView = 55, fit->maxFieldOfView = 70;
  cameraObject->setActive(true);
  GameObject* right = wall("rightWall", vec3(0, 1, 0));
  GameObject* top = wall("topWall", vec3(0, 1, 0));
  engine.frame();
  // The result holds half the height in x and half the width in y, so side walls compare with y
  // and the top wall with x. Here they are 10 tan 35 = 7.002 and 7.002 x 1080 / 2400 = 3.151.
  const rf::vec2 tall = boundaryWall::visibleHalfExtents(10, 70, 1080, 2400);
  EXPECT_NEAR(right->transform().position().x, tall.y, 1e-3f);

  camera->fieldOfView = 40;
  engine.frame();
  EXPECT_NEAR(right->transform().position().x, tall.y, 1e-3f) << "a camera change alone moves nothing";

  rf::Screen::setSize(1280, 1280);  // the window dragged wider and shorter
  // Within this one frame the fit has to run before the walls. Placed with the old 40 degrees,
  // they would land 3.640 from the centre instead of 10 tan 27.5 = 5.206.
  engine.frame();
  EXPECT_FLOAT_EQ(camera->fieldOfView, 55) << "the fit follows the new height";
  const rf::vec2 square = boundaryWall::visibleHalfExtents(10, 55, 1280, 1280);
  EXPECT_NEAR(right->transform().position().x, square.y, 1e-3f) << "in the same frame";
  EXPECT_NEAR(top->transform().position().y, 3 + square.x, 1e-3f);
}

// With no figure there is no depth to measure at, so the wall keeps the position it was given.
TEST_F(WallTest, WithoutAFigureTheWallStays) {
  GameObject* right = wall("rightWall", vec3(1, 2, 3));
  engine.frame();
  EXPECT_EQ(right->transform().position(), vec3(1, 2, 3));
}

TEST_F(WallTest, TheFieldOfViewFollowsTheScreenHeight) {
  struct Case {
    int height;
    // Height maps linearly and is held at both ends: 1840 is 560 of the 1120 pixels from 1280 to
    // 2400, halfway, giving 55 + 7.5 = 62.5.
    float fov;
  } cases[] = {{1000, 55}, {1280, 55}, {1840, 62.5f}, {2400, 70}, {3000, 70}};
  for (const Case& c : cases) {
    rf::Screen::setSize(1080, c.height);
    GameObject* cam = object("camera", vec3(0, 0, -10));
    auto* cc = cam->addComponent<rf::Camera>();
    // Fields are set before the object goes live, as a scene load does.
    cam->setActive(false);
    auto* fit = cam->addComponent<ChangeCamFOV>();
    fit->minHeight = 1280, fit->maxHeight = 2400, fit->minFieldOfView = 55, fit->maxFieldOfView = 70;
    cam->setActive(true);
    EXPECT_FLOAT_EQ(cc->fieldOfView, c.fov) << c.height << " px";
    EXPECT_FLOAT_EQ(fit->fieldOfView, c.fov);
    EXPECT_FLOAT_EQ(fit->screenSize, static_cast<float>(c.height));
    // Going live also registers the fitted camera with the game state, so each case must see its
    // own camera there.
    EXPECT_EQ(GameManager::changeFOVCam.get(), cc);
    rf::destroyImmediate(cam);
  }
  // The arguments are the value, the input range, then the output range. The result is held inside
  // the output range, which is why -5 gives 100 and not 50.
  EXPECT_FLOAT_EQ(ChangeCamFOV().Remap(5, 0, 10, 100, 200), 150);
  EXPECT_FLOAT_EQ(ChangeCamFOV().Remap(-5, 0, 10, 100, 200), 100);
  EXPECT_FLOAT_EQ(ChangeCamFOV().Remap(7, 3, 3, 100, 200), 200) << "an empty range is a step, not 0/0";
}

// With its limits left unset the fit must not touch the field of view, yet it still registers the
// camera.
TEST_F(WallTest, AnUnconfiguredFitLeavesTheCameraAlone) {
  cameraObject->addComponent<ChangeCamFOV>();
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
  EXPECT_EQ(GameManager::changeFOVCam.get(), camera);
}

// A real level as the game plays it on the 540 x 960 window: whole or in pieces, the
// figure stays inside the walls, the limits and above the floor, on screen and clear of
// the interface bar.
struct PlayArea : e2e::LevelRun, ::testing::Test {
  // NaN fails every EXPECT_NEAR, so a missing wall cannot pass for a limit at 0.
  float depthLimit(const char* tag) {
    rf::GameObject* w = rf::GameObject::findWithTag(tag);
    return w ? w->transform().position().z : NAN;
  }
};

TEST_F(PlayArea, LooseLimbsFlungHardStayInsideAndOnScreen) {
  open(1);
  const float front = depthLimit("frontWall"), back = depthLimit("backWall");
  EXPECT_NEAR(front, -0.6f, 0.05f);
  EXPECT_NEAR(back, 0.6f, 0.05f);
  rf::Camera* cam = rf::Camera::main();
  ASSERT_TRUE(cam);
  rf::RectTransform* shop = rf::GameObject::find("Shop Button")->getComponent<rf::RectTransform>();
  const float barBottom = shop->screenRect().y;
  // The view is narrower close to the camera, so the front limit, about 9.4 units out, is the
  // strictest depth for keeping a limb's upper side below the bar.
  EXPECT_LT(topY + 0.13f, cam->screenToWorldPoint(vec3(270, barBottom, 10 + front)).y)
      << "the top wall sits under the interface bar, even at the front limit";

  // The break comes first and gets a frame of its own, so the velocities below act on the figure
  // after it.
  puppets[0]->muscle(rf::humanoid::Head).body->gameObject()->getComponent<headCollisionBreak>()->explode();
  engine.frame();
  // Every limb flung hard toward a wall, a corner or the camera: a hazard's push.
  const vec3 directions[] = {{1, 0.2f, 0}, {-1, 0.3f, 0}, {0, 1, 0}, {0.3f, 0.2f, -1}, {-0.2f, 0.5f, 1},
                             {1, 1, -1},   {-1, 1, 1},    {0, -1, -1}};
  for (rf::Puppet* p : puppets)
    for (int i = 0; i < p->muscleCount(); ++i)
      p->muscle(i).body->setVelocity(glm::normalize(directions[i % 8]) * 200.0f);
  // At 200 units per second a limb covers 3.3 units in a sixtieth of a second, more than the 1.2
  // between the front and back limits, so a wall could be jumped in a single frame. The extremes
  // are therefore gathered on every frame and not just at the end.
  e2e::Watch w;
  float nearest = 1e9f, farthest = -1e9f;
  for (int f = 0; f < 3 * 60; ++f) {
    frame(w);
    for (rf::Puppet* p : puppets)
      for (int i = 0; i < p->muscleCount(); ++i) {
        const float z = p->muscle(i).body->position().z;
        nearest = std::min(nearest, z), farthest = std::max(farthest, z);
      }
  }
  EXPECT_TRUE(w.finite);
  // A negative value means that even the limb nearest to a wall stayed on the inner side.
  EXPECT_LT(w.pastWall, 0.0f) << "a limb went through a side or the top wall";
  EXPECT_GT(w.minY, -0.05f) << "a limb went through the floor";
  EXPECT_GT(nearest, front - 0.1f) << "a limb came toward the camera past the front limit";
  EXPECT_LT(farthest, back + 0.1f);
  for (rf::Puppet* p : puppets)
    for (int i = 0; i < p->muscleCount(); ++i) {
      // Only the final positions are checked in pixels; the world limits above cover the flight
      // itself.
      const vec3 px = cam->worldToScreenPoint(p->muscle(i).body->position());
      EXPECT_TRUE(px.x > 0 && px.x < 540 && px.y > 0 && px.y < barBottom) << "limb " << i << " out of view";
    }
}

TEST_F(PlayArea, TheDragLineStaysInSightWithTheFingerAtTheBottomEdge) {
  open(1);
  // The finger goes down on the figure, slides to 0.03 of the screen height by 0.9 s and lifts at
  // 3 s. The 80 frames below end at about 1.3 s, after the last move and with the drag still held.
  play("level001", "- { t: 0.3, down: [0.5, 0.33] }\n- { t: 0.6, move: [0.5, 0.15] }\n"
                   "- { t: 0.9, move: [0.5, 0.03] }\n- { t: 3.0, up: true }\n");
  e2e::Watch w;
  for (int f = 0; f < 80; ++f) frame(w);
  auto* drag = rf::findObjectOfType<forcePointZo>();
  ASSERT_TRUE(drag && drag->lineDrawer && drag->lineDrawer->enabled());
  // The line's end and the finger's world point differ in height but must share a pixel, so the
  // end has to lie elsewhere along the same line of sight.
  const vec3 end = drag->lineDrawer->worldEnd();
  EXPECT_LT(drag->currentMousePositionWithRespToWorld.y, -1.0f) << "the finger's point is under the floor";
  EXPECT_GT(end.y, 0.0f) << "the end is drawn above the floor, where it can be seen";
  const vec3 px = rf::Camera::main()->worldToScreenPoint(end);
  EXPECT_NEAR(px.x, rf::Input::mousePosition().x, 0.5f) << "on the finger's pixel";
  EXPECT_NEAR(px.y, rf::Input::mousePosition().y, 0.5f);
}

TEST(PlayAreaScenes, EveryLevelHasTheWholePlayArea) {
  e2e::LevelRun run;
  // One engine loads the scenes in turn, and the ASSERTs stop the run at the first level that
  // fails to load or lacks a wall.
  for (int level = 1; level <= GameManager::kLevelCount; ++level) {
    const std::string name = e2e::LevelRun::sceneName(level);
    ASSERT_TRUE(run.engine.scenes().loadNow(name)) << run.engine.scenes().lastError();
    for (const char* tag : {"leftWall", "rightWall", "topWall", "frontWall", "backWall"}) {
      rf::GameObject* w = rf::GameObject::findWithTag(tag);
      ASSERT_TRUE(w) << name << " has no " << tag;
      auto* b = w->getComponent<boundaryWall>();
      ASSERT_TRUE(b) << name << " " << tag;
      // A wall with no reach set is placed at the plain figure depth, as the first wall test
      // shows, so each scene has to carry its own value.
      EXPECT_GT(b->depthReach, 0.0f) << name << " " << tag;
      if (std::string(tag) == "topWall") EXPECT_GT(b->interfaceBarHeight, 0.0f) << name;
    }
  }
}

// The follow starts without a target, and each test sets the target and limits it needs before
// stepping.
struct FollowTest : DragFixture {
  GameObject* cam = object("camera", vec3(0, 5, -10));
  FollowCameraZo* follow = cam->addComponent<FollowCameraZo>();
  GameObject* target = object("target", vec3(0, 5, 0));
  // A frame of 1/60 s is shorter than the 0.02 s step, so it adds at most one step, and stopping
  // at the first change of fixedTime gives exactly one.
  void step() {  // three frames of 1/60 s hold 2 or 3 steps; run exactly one
    const double before = rf::Engine::current().time().fixedTime;
    while (rf::Engine::current().time().fixedTime == before) engine.frame();
  }
};

TEST_F(FollowTest, EachStepCoversFollowSpeedTimesTheStepOfTheWay) {
  EXPECT_NO_FATAL_FAILURE(step()) << "no target: nothing happens";
  EXPECT_EQ(cam->transform().position(), vec3(0, 5, -10));
  follow->target = target;
  // The aim is the target's height plus this: 7 + 1 = 8. A tenth of the way up from 5 is 0.3,
  // hence 5.3.
  follow->plusY = 1;
  target->transform().setPosition(vec3(10, 7, 3));
  step();
  // 5 per second x 0.02 s = a tenth of the way; the camera keeps its depth.
  EXPECT_NEAR(cam->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(cam->transform().position().y, 5.3f, 1e-4f);
  EXPECT_EQ(cam->transform().position().z, -10.0f);
  // 1000 x 0.02 would be 20 times the way, so the share has to be held at 1.
  follow->followSpeed = 1000;
  step();
  EXPECT_NEAR(cam->transform().position().x, 10.0f, 1e-4f) << "never past the target";
}

TEST_F(FollowTest, HeightAndSidewaysLimits) {
  follow->target = target;
  follow->followSpeed = 50;  // the whole way each step
  follow->clampHeight = 8;
  target->transform().setPosition(vec3(30, -20, 0));
  step();
  EXPECT_EQ(cam->transform().position().y, 5.0f) << "a falling target never pulls the camera down";
  EXPECT_NEAR(cam->transform().position().x, 30.0f, 1e-4f) << "both sideways limits 0: no limit";
  // The target is now at height 20, and the camera stops at the limit of 8.
  target->transform().setPosition(vec3(-30, 20, 0));
  step();
  EXPECT_EQ(cam->transform().position().y, 8.0f);

  follow->clampXneg = -2;
  follow->clampXPos = 0;  // one limit set is enough to apply both
  step();
  EXPECT_NEAR(cam->transform().position().x, -2.0f, 1e-4f);
  // The camera is held at 0 on the right, the same value that meant no limit while both were 0.
  target->transform().setPosition(vec3(30, 20, 0));
  step();
  EXPECT_NEAR(cam->transform().position().x, 0.0f, 1e-4f);
}

TEST_F(FollowTest, AFigurePartEnteringTheStopVolumeEndsTheFollow) {
  follow->target = target;
  GameObject* volume = object("stop", vec3(0, 0, 0));
  volume->addComponent<rf::BoxCollider>()->setIsTrigger(true);
  // The volume is told which camera to stop, as the part that enters it has no link to the follow.
  volume->addComponent<SetCamPosition>()->originalCamPos = cam;

  // The crate falls first because the limb ends the follow, after which a wrong reaction to the
  // crate could not be seen.
  GameObject* crate = part("crate", vec3(0, 3, 0), nullptr, "Untagged");
  crate->getComponent<rf::Rigidbody>()->setUseGravity(true);
  seconds(1.5f);
  EXPECT_TRUE(follow->enabled()) << "only figure parts count";

  // Without a tag argument part() makes a figure part. It is made to one side and then moved above
  // the volume.
  GameObject* limb = part("hand.l", vec3(2, 3, 0));
  limb->getComponent<rf::Rigidbody>()->setUseGravity(true);
  limb->transform().setPosition(vec3(0, 3, 0));
  seconds(1.5f);
  EXPECT_FALSE(follow->enabled());
}

// The camera hangs under a rig at height 10, so its world position (0, 13, -10) is (0, 3, -10)
// locally. The shake works on the local position, and the tests compare with that.
struct ShakeTest : DragFixture {
  GameObject* rig = object("rig", vec3(0, 10, 0));
  GameObject* cam = object("camera", vec3(0, 13, -10), rig);
  ShakeCameraZo* shake = nullptr;
  ShakeTest() {
    // Enabling the shake starts it, so it is added to an inactive object and switched off before
    // the object goes live.
    cam->setActive(false);
    shake = cam->addComponent<ShakeCameraZo>();
    shake->setEnabled(false);  // placed disabled, as in the level scenes
    cam->setActive(true);
  }
};

TEST_F(ShakeTest, RegisteredDisabledShakesOnceOnEnableThenUnregisters) {
  EXPECT_EQ(GameManager::CameraShake.get(), shake) << "registered while disabled";
  seconds(0.2f);
  EXPECT_EQ(cam->transform().localPosition(), vec3(0, 3, -10)) << "no shake before the win";

  GameManager::CameraShake->setEnabled(true);  // what the win does
  EXPECT_FLOAT_EQ(shake->shakeTime, 0.5f);
  seconds(0.1f);
  const vec3 offset = cam->transform().localPosition() - vec3(0, 3, -10);
  EXPECT_GT(glm::length(offset), 0.0f);
  // The offset is random in effect, so only its bound of 0.1 is checked, with a little room for
  // rounding.
  EXPECT_LE(glm::length(offset), 0.1f + 1e-6f);

  // That makes 0.6 s since the start, past the 0.5 s the shake lasts.
  seconds(0.5f);
  EXPECT_EQ(cam->transform().localPosition(), vec3(0, 3, -10)) << "back at rest";
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(shake->shakeTime, 0.0f);
  EXPECT_FALSE(GameManager::CameraShake) << "a level shakes once through the game state";
}

TEST_F(ShakeTest, ASecondStartKeepsTheFirstRestPositionAndRestartsTheTime) {
  shake->setEnabled(true);
  seconds(0.3f);
  ASSERT_NE(cam->transform().localPosition(), vec3(0, 3, -10)) << "mid-shake";
  // The camera is off its rest position at this moment. Taking the current position as the new
  // rest would leave it displaced for good once the shake ends.
  shake->StartShake();
  EXPECT_FLOAT_EQ(shake->shakeTime, 0.5f);
  EXPECT_EQ(shake->restPosition(), vec3(0, 3, -10));
  seconds(0.3f);
  // 0.6 s have passed since the first start but only 0.3 since the second, so the shake is still
  // on only if its time was reset.
  EXPECT_TRUE(shake->enabled()) << "the time started again";
  seconds(0.3f);
  EXPECT_EQ(cam->transform().localPosition(), vec3(0, 3, -10));
}

TEST_F(ShakeTest, DisablingAnotherShakeLeavesTheRegisteredOneAlone) {
  GameObject* other = object("other camera", vec3(0));
  auto* second = other->addComponent<ShakeCameraZo>();  // enabled: registers, shakes, unregisters
  EXPECT_EQ(GameManager::CameraShake.get(), second);
  // The second shake took over the registration when it was added, so the first is put back by
  // hand. When the second ends, it may clear the registration only if it is still its own.
  GameManager::CameraShake = shake;
  seconds(1.0f);
  EXPECT_FALSE(second->enabled());
  EXPECT_EQ(GameManager::CameraShake.get(), shake);
}

}  // namespace
