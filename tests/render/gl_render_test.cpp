// Offscreen GL pictures, kept tiny (128 x 128): llvmpipe is slow.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "render_fixture.h"

namespace {

using rf::vec3;

struct GlRender : rftest::EngineScene {
  rftest::GlScope gl;
  void SetUp() override {
    if (!gl.renderer()) GTEST_SKIP() << "no offscreen GL on this machine";
    engine.system<rf::RenderSystem>();
  }
  rf::Image frame() {
    engine.frame();
    rf::Image img;
    EXPECT_TRUE(rf::Renderer::current().readPixels(img));
    return img;
  }
  // Camera at (0,0,-5) looking along +z on a flat blue background, no vignette or fog.
  rf::Camera* standardCamera() {
    auto* g = make("Main Camera", {0, 0, -5});
    g->setTag("MainCamera");
    auto* cam = g->addComponent<rf::Camera>();
    cam->clearFlags = rf::Camera::SolidColor;
    cam->backgroundColor = {0.1f, 0.2f, 0.6f, 1};
    auto* env = make("Environment")->addComponent<rf::Environment>();
    env->vignette = 0;
    env->fogDensity = 0;
    auto* sun = make("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->addComponent<rf::Light>();
    return cam;
  }
};

bool isBackground(const uint8_t* p) {
  return std::abs(p[0] - 26) <= 3 && std::abs(p[1] - 51) <= 3 && std::abs(p[2] - 153) <= 3;
}
bool isRed(const uint8_t* p) { return p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }

// Fraction of the pixels inside the cube's projected rectangle that are red, and the
// number of pixels clearly outside it that are not background.
struct CubeCoverage {
  int inside = 0, red = 0, wrong = 0;
};

CubeCoverage coverage(const rf::Image& img, glm::vec2 lo, glm::vec2 hi) {
  CubeCoverage c;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.pixelFromBottom(x, y);
      float px = x + 0.5f, py = y + 0.5f;
      bool in = px > lo.x + 2 && px < hi.x - 2 && py > lo.y + 2 && py < hi.y - 2;
      bool out = px < lo.x - 2 || px > hi.x + 2 || py < lo.y - 2 || py > hi.y + 2;
      if (in) {
        ++c.inside;
        c.red += isRed(p);
      } else if (out && !isBackground(p)) {
        ++c.wrong;
      }
    }
  return c;
}

TEST_F(GlRender, RedCubeLandsInItsScreenRectangle) {
  rf::Camera* cam = standardCamera();
  const vec3 centre(1, 0.8f, 0);
  auto* cube = make("Cube", centre);
  auto* mr = cube->addComponent<rf::MeshRenderer>();
  mr->setMesh("box");
  mr->setMaterial("red");

  // Expected rectangle: the projection of the cube's corners.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    vec3 c = centre + vec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    glm::vec2 s(cam->worldToScreenPoint(c));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  // World +x and +y show right of and above the centre.
  EXPECT_GT(lo.x, 64);
  EXPECT_GT(lo.y, 64);

  // A mirrored cube (negative scale) must not turn inside out.
  for (vec3 scale : {vec3(1), vec3(-1, 1, 1)}) {
    cube->transform().setLocalScale(scale);
    rf::Image img = frame();
    ASSERT_EQ(img.width, 128);
    ASSERT_EQ(img.height, 128);
    CubeCoverage c = coverage(img, lo, hi);
    // The projected box's hull is not a full rectangle at its corners: most, not all.
    EXPECT_GT(c.inside, 100);
    EXPECT_GT(c.red, c.inside * 9 / 10) << "red pixels inside the rectangle, scale x " << scale.x;
    EXPECT_EQ(c.wrong, 0) << "pixels outside the rectangle that are not background, scale x " << scale.x;
  }
}

// The edge smoothing pass blends the pixels along a slanted edge between the two sides
// (the flat inside and outside stay as they are).
TEST_F(GlRender, SlantedEdgesAreSmoothed) {
  standardCamera();
  auto* cube = make("Cube", {0, 0, 0});
  cube->transform().setEulerAngles({0, 0, 30});
  auto* mr = cube->addComponent<rf::MeshRenderer>();
  mr->setMesh("box");
  mr->setMaterial("red");
  rf::Image img = frame();
  int blended = 0, red = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.pixelFromBottom(x, y);
      red += isRed(p);
      // Between the background's blue (153) and the cube's (well under 60).
      blended += p[2] > 70 && p[2] < 135 && p[0] > 40;
    }
  EXPECT_GT(red, 300);
  EXPECT_GT(blended, 20) << "pixels on the cube's edges mixing red and background";
}

TEST_F(GlRender, BoxCastsAShadowAwayFromTheLight) {
  auto* camObj = make("Main Camera", {0, 6, -6});
  camObj->transform().setEulerAngles({45, 0, 0});
  auto* cam = camObj->addComponent<rf::Camera>();
  auto* sun = make("Sun");
  sun->transform().setRotation(rf::math::lookRotation(vec3(1, -1, 0)));
  sun->addComponent<rf::Light>()->shadowStrength = 1;
  auto* ground = make("Ground")->addComponent<rf::MeshRenderer>();
  ground->setMesh("plane");
  ground->setMaterial("white");
  auto* box = make("Box", {0, 0.5f, 0})->addComponent<rf::MeshRenderer>();
  box->setMesh("box");
  box->setMaterial("white");
  rf::Image img = frame();
  auto lum = [&](vec3 world) {
    vec3 s = cam->worldToScreenPoint(world);
    const uint8_t* p = img.pixelFromBottom(int(s.x), int(s.y));
    return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
  };
  // With light travelling toward +x the shadow lies on the +x side of the box.
  float shadowed = lum({1.1f, 0, 0}), lit = lum({-1.1f, 0, 0}), far = lum({-3, 0, 2});
  EXPECT_LT(shadowed, lit * 0.75f);
  EXPECT_NEAR(lit, far, 12) << "open ground is evenly lit (no acne or stray shadow)";
}

TEST_F(GlRender, OverlayUsesBottomLeftPixelsAndTopDownTextureRows) {
  standardCamera();
  rf::OverlayQuad green;
  green.min = {8, 8};
  green.max = {40, 20};
  green.color = {0, 1, 0, 1};
  // Top row red, bottom row blue, as an image file would store them.
  const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  rf::TextureId tex = rf::createTexture(2, 2, pixels);
  ASSERT_NE(tex, 0u);
  EXPECT_EQ(rf::textureSize(tex), glm::ivec2(2, 2));
  rf::OverlayQuad image;
  image.min = {60, 60};
  image.max = {100, 100};
  image.texture = tex;
  rf::OverlayQuad ring;
  ring.min = {10, 90};
  ring.max = {50, 120};
  ring.outline = 3;
  ring.color = {1, 1, 1, 1};

  // Queue from onGUI-time code: the render system draws it after the scene.
  rf::drawOverlayQuad(green);
  rf::drawOverlayQuad(image);
  rf::drawOverlayQuad(ring);
  rf::Image img = frame();
  auto at = [&](int x, int y) { return img.pixelFromBottom(x, y); };
  EXPECT_GT(at(20, 12)[1], 240);
  EXPECT_LT(at(20, 12)[0], 20);
  EXPECT_TRUE(isBackground(at(20, 30))) << "nothing above the green quad";
  EXPECT_GT(at(80, 95)[0], 240) << "the top of the image is its first row";
  EXPECT_GT(at(80, 65)[2], 240);
  EXPECT_LT(at(80, 65)[0], 20);
  EXPECT_GT(at(11, 105)[0], 240) << "outline edge";
  EXPECT_TRUE(isBackground(at(30, 105))) << "outline leaves the middle empty";

  // The queue is emptied by the frame; a destroyed texture draws nothing more.
  rf::destroyTexture(tex);
  EXPECT_EQ(rf::textureSize(tex), glm::ivec2(0));
  img = frame();
  EXPECT_TRUE(isBackground(img.pixelFromBottom(20, 12)));
}

TEST_F(GlRender, ScreenshotWritesThePicture) {
  standardCamera();
  auto* mr = make("Cube")->addComponent<rf::MeshRenderer>();
  mr->setMesh("box");
  frame();
  auto path = std::filesystem::temp_directory_path() / "ragfling-render-shot.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(rf::saveScreenshot(path.string()));
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  ASSERT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(sig[1], 'P');
  EXPECT_EQ(sig[2], 'N');
  EXPECT_GT(std::filesystem::file_size(path), 200u);
  std::filesystem::remove(path);
  EXPECT_FALSE(rf::saveScreenshot("/nonexistent-dir/x.png"));
}

TEST(GlesShaders, AllShadersBuildAsGlslEs3) {
  rf::WindowSettings s;
  s.size = {32, 32};
  s.hidden = true;
  s.gles = true;
  auto win = rf::Window::create(s);
  if (!win) GTEST_SKIP() << "no GLES 3.0 context on this machine";
  // makeGlRenderer compiles and links every shader and fails on any error.
  auto r = rf::makeGlRenderer(*win, {true, 256});
  EXPECT_NE(r, nullptr);
}

}  // namespace
