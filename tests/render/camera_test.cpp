/*
 * Checks the conversions between world points, screen pixels and rays, first on plain CameraView
 * values and then through the Camera component. The table-driven tests build a view with pose for
 * a range of positions, angles, fields of view and viewports, and compare within tolerances that
 * grow with depth, as float error does. The component tests run in an engine scene and set the
 * screen size first, because there the view comes from the object's transform and rf::Screen.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "render_fixture.h"

namespace {

using rf::vec2;
using rf::vec3;

rf::CameraView pose(vec3 position, vec3 euler, float fov, glm::ivec2 fb, glm::vec4 viewport = {0, 0, 1, 1}) {
  rf::CameraView v;
  v.position = position;
  v.rotation = rf::math::euler(euler);
  v.fieldOfView = fov;
  v.framebuffer = fb;
  v.viewport = viewport;
  return v;
}

// Compares axis by axis, so tol bounds each component and not the distance. The checks are
// non-fatal, so one bad point reports all of its wrong axes.
void expectNear(vec3 a, vec3 b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct PoseCase {
  const char* name;
  vec3 position, euler;
  float fov;
  glm::ivec2 fb;
  glm::vec4 viewport;
};

const PoseCase kPoses[] = {
    {"identity portrait", {0, 0, 0}, {0, 0, 0}, 60, {540, 960}, {0, 0, 1, 1}},
    {"level camera", {0, 3, -10}, {15, 0, 0}, 60, {540, 960}, {0, 0, 1, 1}},
    {"turned and rolled", {2, -1, 4}, {-30, 135, 20}, 45, {1280, 720}, {0, 0, 1, 1}},
    {"narrow fov", {0, 1, -50}, {0, 10, 0}, 10, {300, 300}, {0, 0, 1, 1}},
    {"half viewport", {1, 2, 3}, {5, 250, 0}, 70, {800, 600}, {0.5f, 0.25f, 0.5f, 0.5f}},
};

TEST(CameraMath, WorldToScreenToWorldRoundTrips) {
  // Some offsets fall outside the picture on purpose, as the mapping must not clamp. At 60 degrees
  // and 540 x 960, half the width at depth 3 is 3 * 0.577 * 0.5625 = 0.97, so x = 1.5 is past the
  // right edge.
  const vec3 offsets[] = {{0, 0, 5}, {1.5f, -0.7f, 3}, {-4, 2, 20}, {0.1f, 0.1f, 0.5f}, {3, 3, 100}};
  for (const PoseCase& c : kPoses) {
    rf::CameraView v = pose(c.position, c.euler, c.fov, c.fb, c.viewport);
    for (vec3 o : offsets) {
      // Points in front of the camera, placed in its own frame.
      vec3 world = v.position + v.rotation * o;
      vec3 screen = v.worldToScreenPoint(world);
      EXPECT_NEAR(screen.z, o.z, 1e-3f * o.z) << c.name << ": z is the distance along forward";
      expectNear(v.screenToWorldPoint(screen), world, 2e-4f * o.z + 1e-4f, c.name);
    }
  }
}

TEST(CameraMath, ScreenCentreAtDepthIsThatFarAlongForward) {
  for (const PoseCase& c : kPoses) {
    rf::CameraView v = pose(c.position, c.euler, c.fov, c.fb, c.viewport);
    glm::ivec4 r = v.pixelRect();
    // The rectangle holds x, y, width and height, so the centre needs the origin added. The half
    // viewport of 800 x 600 starts at (400, 150) and is 400 x 300, which puts its centre at (600,
    // 300).
    vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    for (float d : {0.3f, 1.0f, 7.5f, 250.0f}) {
      expectNear(v.screenToWorldPoint({centre, d}), v.position + v.forward() * d, 1e-4f * d + 1e-5f, c.name);
      // Off-centre pixels still lie d along forward (a plane, not a sphere).
      vec3 corner = v.screenToWorldPoint({float(r.x), float(r.y), d});
      // The dot product keeps just the part of the offset along forward. The straight-line
      // distance to a corner is longer than d.
      EXPECT_NEAR(glm::dot(corner - v.position, v.forward()), d, 1e-4f * d) << c.name;
    }
  }
}

TEST(CameraMath, ScreenAxesFollowTheWorldConvention) {
  // No rotation: looking along +z, world +x is screen right, +y is screen up, and the
  // pixel origin is the bottom-left corner.
  rf::CameraView v = pose({0, 0, 0}, {0, 0, 0}, 60, {540, 960});
  vec3 centre = v.worldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  EXPECT_GT(v.worldToScreenPoint({1, 0, 10}).x, centre.x);
  EXPECT_GT(v.worldToScreenPoint({0, 1, 10}).y, centre.y);
  // The top edge of the view at distance d is d * tan(fov / 2) up.
  float top = 10 * std::tan(rf::kDeg2Rad * 30);
  EXPECT_NEAR(v.worldToScreenPoint({0, top, 10}).y, 960, 1e-2f);
  // The field of view is vertical, so the width follows from the aspect ratio: top is 5.77 and the
  // left edge lies at -5.77 * 0.5625 = -3.25.
  EXPECT_NEAR(v.screenToWorldPoint({0, 0, 10}).x, -top * 540.0f / 960.0f, 1e-4f);
  EXPECT_LT(v.worldToScreenPoint({0, 0, -10}).z, 0) << "behind the camera";
}

TEST(CameraMath, RayStartsOnTheNearPlaneThroughThePixel) {
  rf::CameraView v = pose({0, 3, -10}, {20, 30, 0}, 60, {540, 960});
  v.nearClip = 0.5f;
  const vec2 pixels[] = {{270, 480}, {0, 0}, {540, 960}, {100, 800}};
  for (vec2 p : pixels) {
    rf::Ray ray = v.screenPointToRay(p);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    vec3 s = v.worldToScreenPoint(ray.origin);
    EXPECT_NEAR(s.z, 0.5f, 1e-4f);
    // A second point far along the ray must project to the same pixel. The origin alone would not
    // show a wrong direction.
    vec3 far = v.worldToScreenPoint(ray.point(40));
    EXPECT_NEAR(far.x, p.x, 1e-2f);
    EXPECT_NEAR(far.y, p.y, 1e-2f);
  }
}

struct CameraComponent : rftest::EngineScene {};

TEST_F(CameraComponent, MainIsTheFirstLiveCameraTaggedMainCamera) {
  rf::Screen::setSize(540, 960);
  auto* other = make("Other")->addComponent<rf::Camera>();
  auto* hidden = make("Hidden");
  hidden->setTag("MainCamera");
  hidden->addComponent<rf::Camera>();
  hidden->setActive(false);
  EXPECT_EQ(rf::Camera::main(), nullptr) << "untagged or inactive cameras are not main";
  auto* mainObj = make("Main Camera", {0, 3, -10});
  mainObj->setTag("MainCamera");
  auto* cam = mainObj->addComponent<rf::Camera>();
  EXPECT_EQ(rf::Camera::main(), cam);
  // The hidden camera was created first but goes live last, so this tells order of activation from
  // order of creation.
  hidden->setActive(true);
  EXPECT_EQ(rf::Camera::main(), cam) << "the earlier-live one stays main";
  cam->setEnabled(false);
  EXPECT_EQ(rf::Camera::main(), hidden->getComponent<rf::Camera>());
  EXPECT_NE(other, nullptr);
}

TEST_F(CameraComponent, ConversionsUseTheTransformAndTheScreen) {
  rf::Screen::setSize(540, 960);
  auto* g = make("Main Camera", {0, 3, -10});
  g->transform().setEulerAngles({15, 0, 0});
  auto* cam = g->addComponent<rf::Camera>();
  cam->fieldOfView = 55;
  EXPECT_EQ(cam->pixelWidth(), 540);
  EXPECT_EQ(cam->pixelHeight(), 960);
  vec3 world(1, 1, 2);
  vec3 s = cam->worldToScreenPoint(world);
  expectNear(cam->screenToWorldPoint(s), world, 1e-4f, "component round trip");
  expectNear(cam->screenToWorldPoint({270, 480, 4}),
             g->transform().position() + g->transform().forward() * 4.0f, 1e-4f, "centre at depth");
  vec3 vp = cam->worldToViewportPoint(world);
  EXPECT_NEAR(vp.x, s.x / 540, 1e-5f);
  EXPECT_NEAR(vp.y, s.y / 960, 1e-5f);
  // A different screen size changes the pixels but not the viewport point.
  rf::Screen::setSize(1080, 1920);
  // Both sides double, so the aspect ratio and the view stay the same and x scales by exactly 2.
  EXPECT_NEAR(cam->worldToScreenPoint(world).x, s.x * 2, 1e-2f);
  rf::Screen::setSize(540, 960);
}

}  // namespace
