// The drag and camera behaviours configured from a scene file, the way a level holds
// them, then one touch played through the input system.
#include <gtest/gtest.h>

#include <cfloat>

#include "drag/change_cam_fov.h"
#include "drag/force_point_zo.h"
#include "drag/shake_camera_zo.h"
#include "drag_fixture.h"
#include "engine/input/input_system.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;

// The numbers give each check below one clear answer. The camera stands 10 units in front of the z
// = 0 plane, the fixture's 2340 px screen is taller than maxHeight, and the wall's box (width 1,
// centre 0.5) has its inner face at the object's own origin, so the wall's position is the screen
// edge itself.
constexpr const char* kLevel = R"(
scene: dragdemo
objects:
  - name: Main Camera
    tag: MainCamera
    position: [0, 1, -10]
    components:
      - Camera: { fieldOfView: 60 }
      - ChangeCamFOV: { minHeight: 1280, maxHeight: 2200, minFieldOfView: 55, maxFieldOfView: 70 }
      - ShakeCameraZo: { enabled: false, shakeIntensity: 0.2 }
  - name: Right Wall
    tag: rightWall
    position: [9, 1, 0]
    components:
      - BoxCollider: { size: [1, 20, 4], center: [0.5, 0, 0] }
      - boundaryWall: {}
  - name: Dummy
    components:
      - RagdollRef: { ragdollNumber: 1 }
    children:
      - name: Puppet
        components:
          - Puppet: { pinWeight: 1 }
      - name: chest
        tag: ragdoll
        position: [0, 1, 0]
        components:
          - Rigidbody: { useGravity: false }
          - SphereCollider: { radius: 0.2 }
  - name: Controller
    components:
      - NearestJointPicker: { searchRadius: 20 }
      - forcePointZo: { mainCamera: { ref: "Main Camera" }, puppet: { ref: "Dummy/Puppet" }, dampingFactor: 4 }
    children:
      - name: Line
        components:
          - LineRenderer: { startWidth: 0.03 }
)";

struct DragSceneTest : DragFixture {
  rf::InputSystem& input = engine.system<rf::InputSystem>();
};

TEST_F(DragSceneTest, ALevelFileWiresTheDragAndCameraAndATouchPulls) {
  input.setLive(false);
  // Build errors are handed back as text through the error argument, so the load assertion below
  // can print why a level was refused.
  engine.scenes().addScene("dragdemo", [](rf::Scene& s, std::string& error) {
    std::vector<rf::FileError> errors;
    const bool ok = rf::buildSceneText(kLevel, "dragdemo.yaml", s, errors);
    if (!ok) error = rf::formatErrors(errors);
    return ok;
  });
  ASSERT_TRUE(engine.scenes().loadNow("dragdemo")) << engine.scenes().lastError();
  // The behaviours set the field of view and move the wall during this frame, so the checks have
  // to come after it.
  engine.frame();

  auto* cam = GameObject::find("Main Camera")->getComponent<rf::Camera>();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70) << "2340 px is above maxHeight";
  EXPECT_EQ(GameManager::changeFOVCam.get(), cam);
  auto* shake = GameObject::find("Main Camera")->getComponent<ShakeCameraZo>();
  EXPECT_EQ(GameManager::CameraShake.get(), shake);
  EXPECT_FALSE(shake->enabled());
  // The scene's x of 9 is overwritten. Half of the 70 degree view is 35 degrees, so 10 x 0.7002 x
  // 0.4615 puts the wall at about 3.23.
  EXPECT_NEAR(GameObject::find("Right Wall")->transform().position().x,
              10 * std::tan(35 * rf::kDeg2Rad) * 1080 / 2340, 1e-3f);

  auto* drag = GameObject::find("Controller")->getComponent<forcePointZo>();
  // The scene gives no springForce, so this is the standard spring replacing the class default of
  // 1000000.
  EXPECT_EQ(drag->springForce, 30.0f);
  EXPECT_TRUE(drag->lineDrawer);
  GameObject* chest = GameObject::find("Dummy/chest");
  input.queuePointerDown(rf::vec2(cam->worldToScreenPoint(vec3(0.5f, 1, 0))));
  // The press gets a frame of its own, so the chest, 0.5 units from the finger, is picked before
  // the finger moves on.
  engine.frame();
  input.queuePointerMove(rf::vec2(cam->worldToScreenPoint(vec3(1.5f, 1.5f, 0))));
  engine.runFrames(30);
  EXPECT_GT(chest->transform().position().x, 0.5f);
  EXPECT_FLOAT_EQ(GameObject::find("Dummy/Puppet")->getComponent<rf::Puppet>()->pinWeight, 0.01f);
  input.queuePointerUp(rf::vec2(0));
  engine.frame();
  EXPECT_EQ(GameObject::find("Controller")->getComponent<NearestJointPicker>()->closestDistance, FLT_MAX);
}

}  // namespace
