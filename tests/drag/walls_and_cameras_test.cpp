// Play-area walls at the screen edges, the fitted field of view, the follow camera,
// the volume that stops it, and the win shake.
#include <gtest/gtest.h>

#include <cmath>

#include "drag/boundary_wall.h"
#include "drag/change_cam_fov.h"
#include "drag/follow_camera_zo.h"
#include "drag/set_cam_position.h"
#include "drag/shake_camera_zo.h"
#include "drag_fixture.h"
#include "engine/render/camera.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;

struct WallTest : DragFixture {
  GameObject* cameraObject = object("Main Camera", vec3(0, 3, -10), nullptr, "MainCamera");
  rf::Camera* camera = cameraObject->addComponent<rf::Camera>();

  GameObject* wall(const char* tag, vec3 pos) {
    GameObject* w = object(tag, pos, nullptr, tag);
    w->addComponent<boundaryWall>();
    return w;
  }
};

TEST_F(WallTest, WallsSitAtTheVisibleEdgesAtTheFiguresDepth) {
  camera->fieldOfView = 60;
  object("pelvis", vec3(0.3f, 1, 0), nullptr, "ragdoll");  // 10 units in front of the camera
  GameObject* right = wall("rightWall", vec3(0, 1, 2));
  GameObject* left = wall("leftWall", vec3(0, -1, 3));
  GameObject* top = wall("topWall", vec3(0.5f, 0, 4));
  GameObject* other = wall("Untagged", vec3(7, 7, 7));
  engine.frame();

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

  camera->fieldOfView = 90;
  engine.frame();
  EXPECT_NEAR(right->transform().position().x, 2.665f, 1e-3f) << "placed once";
}

TEST_F(WallTest, WithoutAFigureTheWallStays) {
  GameObject* right = wall("rightWall", vec3(1, 2, 3));
  engine.frame();
  EXPECT_EQ(right->transform().position(), vec3(1, 2, 3));
}

TEST_F(WallTest, TheFieldOfViewFollowsTheScreenHeight) {
  struct Case {
    int height;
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
    EXPECT_EQ(GameManager::changeFOVCam.get(), cc);
    rf::destroyImmediate(cam);
  }
  EXPECT_FLOAT_EQ(ChangeCamFOV().Remap(5, 0, 10, 100, 200), 150);
  EXPECT_FLOAT_EQ(ChangeCamFOV().Remap(-5, 0, 10, 100, 200), 100);
  EXPECT_FLOAT_EQ(ChangeCamFOV().Remap(7, 3, 3, 100, 200), 200) << "an empty range is a step, not 0/0";
}

TEST_F(WallTest, AnUnconfiguredFitLeavesTheCameraAlone) {
  cameraObject->addComponent<ChangeCamFOV>();
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
  EXPECT_EQ(GameManager::changeFOVCam.get(), camera);
}

struct FollowTest : DragFixture {
  GameObject* cam = object("camera", vec3(0, 5, -10));
  FollowCameraZo* follow = cam->addComponent<FollowCameraZo>();
  GameObject* target = object("target", vec3(0, 5, 0));
  void step() {  // three frames of 1/60 s hold 2 or 3 steps; run exactly one
    const double before = rf::Engine::current().time().fixedTime;
    while (rf::Engine::current().time().fixedTime == before) engine.frame();
  }
};

TEST_F(FollowTest, EachStepCoversFollowSpeedTimesTheStepOfTheWay) {
  EXPECT_NO_FATAL_FAILURE(step()) << "no target: nothing happens";
  EXPECT_EQ(cam->transform().position(), vec3(0, 5, -10));
  follow->target = target;
  follow->plusY = 1;
  target->transform().setPosition(vec3(10, 7, 3));
  step();
  // 5 per second x 0.02 s = a tenth of the way; the camera keeps its depth.
  EXPECT_NEAR(cam->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(cam->transform().position().y, 5.3f, 1e-4f);
  EXPECT_EQ(cam->transform().position().z, -10.0f);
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
  target->transform().setPosition(vec3(-30, 20, 0));
  step();
  EXPECT_EQ(cam->transform().position().y, 8.0f);

  follow->clampXneg = -2;
  follow->clampXPos = 0;  // one limit set is enough to apply both
  step();
  EXPECT_NEAR(cam->transform().position().x, -2.0f, 1e-4f);
  target->transform().setPosition(vec3(30, 20, 0));
  step();
  EXPECT_NEAR(cam->transform().position().x, 0.0f, 1e-4f);
}

TEST_F(FollowTest, AFigurePartEnteringTheStopVolumeEndsTheFollow) {
  follow->target = target;
  GameObject* volume = object("stop", vec3(0, 0, 0));
  volume->addComponent<rf::BoxCollider>()->setIsTrigger(true);
  volume->addComponent<SetCamPosition>()->originalCamPos = cam;

  GameObject* crate = part("crate", vec3(0, 3, 0), nullptr, "Untagged");
  crate->getComponent<rf::Rigidbody>()->setUseGravity(true);
  seconds(1.5f);
  EXPECT_TRUE(follow->enabled()) << "only figure parts count";

  GameObject* limb = part("hand.l", vec3(2, 3, 0));
  limb->getComponent<rf::Rigidbody>()->setUseGravity(true);
  limb->transform().setPosition(vec3(0, 3, 0));
  seconds(1.5f);
  EXPECT_FALSE(follow->enabled());
}

struct ShakeTest : DragFixture {
  GameObject* rig = object("rig", vec3(0, 10, 0));
  GameObject* cam = object("camera", vec3(0, 13, -10), rig);
  ShakeCameraZo* shake = nullptr;
  ShakeTest() {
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
  EXPECT_LE(glm::length(offset), 0.1f + 1e-6f);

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
  shake->StartShake();
  EXPECT_FLOAT_EQ(shake->shakeTime, 0.5f);
  EXPECT_EQ(shake->restPosition(), vec3(0, 3, -10));
  seconds(0.3f);
  EXPECT_TRUE(shake->enabled()) << "the time started again";
  seconds(0.3f);
  EXPECT_EQ(cam->transform().localPosition(), vec3(0, 3, -10));
}

TEST_F(ShakeTest, DisablingAnotherShakeLeavesTheRegisteredOneAlone) {
  GameObject* other = object("other camera", vec3(0));
  auto* second = other->addComponent<ShakeCameraZo>();  // enabled: registers, shakes, unregisters
  EXPECT_EQ(GameManager::CameraShake.get(), second);
  GameManager::CameraShake = shake;
  seconds(1.0f);
  EXPECT_FALSE(second->enabled());
  EXPECT_EQ(GameManager::CameraShake.get(), shake);
}

}  // namespace
