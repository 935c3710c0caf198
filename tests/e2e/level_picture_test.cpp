// Moments of real levels drawn offscreen on the 540 x 960 window, the way the README
// shows the game: a dummy carried over the spike bed (line and finger icon), the glass
// case coming down with the broken, grey dummy, and a dummy turning red in the heated
// tub. With RAGFLING_SHOT_DIR set the pictures are written there as PNGs
// (docs/screenshots/play-*.png come from this test).
//
// Only the pictured frame is drawn: the frames before it run on the null renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "drag/force_point_zo.h"
#include "e2e/level_fixture.h"
#include "engine/puppet/figure_look.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "hazards/getglass.h"

namespace {

// Comes first so the GL context exists before the level is built.
struct OffscreenGl {
  std::unique_ptr<rf::Window> window;
  std::unique_ptr<rf::Renderer> renderer;
  OffscreenGl() {
    rf::WindowSettings s;
    s.size = {540, 960};
    s.hidden = true;
    s.vsync = false;
    window = rf::Window::create(s);
    if (window) renderer = rf::makeGlRenderer(*window);
  }
};

class LevelPicture : public OffscreenGl, public e2e::LevelRun, public ::testing::Test {
 protected:
  void SetUp() override {
    if (!renderer) GTEST_SKIP() << "no offscreen GL on this machine";
  }
  void TearDown() override { rf::Renderer::setCurrent(nullptr); }

  // Plays the level's solution for `seconds`, drawing nothing.
  void playFor(double seconds) {
    e2e::Watch w;
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) frame(w);
  }
  // Draws one frame and keeps it.
  rf::Image picture(const char* name) {
    rf::Renderer::setCurrent(renderer.get());
    engine.frame();
    rf::Image img;
    EXPECT_TRUE(renderer->readPixels(img));
    rf::Renderer::setCurrent(nullptr);
    if (const char* out = std::getenv("RAGFLING_SHOT_DIR")) {
      std::filesystem::create_directories(out);
      rf::writePng((std::filesystem::path(out) / name).string(), img);
    }
    return img;
  }
  // Distinct colours in a grid of samples: a blank or one-colour picture has few.
  static int variety(const rf::Image& img) {
    std::vector<uint32_t> seen;
    for (int y = 0; y < img.height; y += 24)
      for (int x = 0; x < img.width; x += 24) {
        const uint8_t* p = img.pixelFromBottom(x, y);
        const uint32_t c = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    return static_cast<int>(seen.size());
  }
};

TEST_F(LevelPicture, ADummyCarriedOverTheSpikes) {
  open(3);
  play("level003");
  playFor(1.1);
  auto* drag = rf::findObjectOfType<forcePointZo>();
  ASSERT_TRUE(drag && drag->lineDrawer);
  EXPECT_TRUE(drag->lineDrawer->enabled()) << "the line shows while the finger pulls";
  EXPECT_TRUE(GameManager::instance->fingerIcon->activeSelf()) << "the finger icon follows the touch";
  EXPECT_FLOAT_EQ(puppets[0]->pinWeight, forcePointZo::kLimpPin);
  EXPECT_GT(puppets[0]->muscle(rf::humanoid::Pelvis).body->position().y, 2.0f) << "lifted off the ground";
  EXPECT_GT(variety(picture("play-drag.png")), 12);
}

TEST_F(LevelPicture, TheGlassCaseComesDownWithTheBrokenDummy) {
  open(4);
  play("level004");
  e2e::Watch w;
  for (int i = 0; i < 5 * 60 && !won(); ++i) frame(w);
  ASSERT_TRUE(won());
  playFor(0.3);
  auto* look = puppets[0]->gameObject()->getComponentInParent<rf::FigureLook>();
  ASSERT_TRUE(look);
  EXPECT_TRUE(look->broken()) << "the dummy turned grey";
  for (auto& pane : rf::findObjectOfType<getglass>()->glasses)
    EXPECT_FALSE(pane->getComponent<rf::Rigidbody>()->isKinematic()) << pane->name() << " falls";
  EXPECT_TRUE(rf::GameObject::find("Break Particles")->activeSelf());
  EXPECT_GT(variety(picture("play-break.png")), 12);
}

TEST_F(LevelPicture, ADummyTurningRedInTheHeatedTub) {
  open(5);
  play("level005");
  playFor(3.6);
  EXPECT_TRUE(rf::GameObject::find("Tub/Heat")->activeSelf()) << "the touch switched the heat on";
  const glm::vec4 c = rf::MaterialLibrary::find("dummyYellow")->color;
  EXPECT_GT(c.x, 0.9f);
  EXPECT_LT(c.y, 0.6f) << "on its way from yellow to red";
  EXPECT_FALSE(won()) << "breaks only when the tint is done";
  EXPECT_GT(variety(picture("play-tint.png")), 12);
}

}  // namespace
