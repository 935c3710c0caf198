// Moments of real levels drawn offscreen on the 540 x 960 window, the way the README
// shows the game: a dummy carried over the spike bed (line and finger icon), the glass
// case coming down with the broken, grey dummy, and a dummy turning red in the heated
// tub; a saw cutting, a blast and a fan's wind in their own levels; and a
// strip of a flick and the throw it makes in level 1; a dummy landing on a bouncy jelly
// and a jelly lid held up by its particles. With RAGFLING_SHOT_DIR set the
// pictures are written there as PNGs (docs/screenshots/play-*.png and strip-fling.png
// come from this test).
//
// Only the pictured frame is drawn: the frames before it run on the null renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "drag/force_point_1.h"
#include "drag/force_point_zo.h"
#include "e2e/level_fixture.h"
#include "engine/puppet/figure_look.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/puppet/puppet_scale.h"
#include "engine/softbody/soft_body.h"
#include "hazards/force_jelly_zo.h"
#include "hazards/getglass.h"
#include "hazards/power_up_size.h"
#include "hazards/press_button.h"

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
  // Pictures side by side, each shrunk `shrink` times (a box filter).
  static rf::Image strip(const std::vector<rf::Image>& frames, int shrink) {
    rf::Image out;
    if (frames.empty()) return out;
    const int w = frames[0].width / shrink, h = frames[0].height / shrink, gap = 4;
    out.width = static_cast<int>(frames.size()) * (w + gap) - gap;
    out.height = h;
    out.rgba.assign(size_t(out.width) * size_t(h) * 4, 255);
    for (size_t k = 0; k < frames.size(); ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int sum[4] = {0, 0, 0, 0};
          for (int dy = 0; dy < shrink; ++dy)
            for (int dx = 0; dx < shrink; ++dx) {
              const uint8_t* p = frames[k].pixel(x * shrink + dx, y * shrink + dy);
              for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
          uint8_t* q = &out.rgba[(size_t(y) * size_t(out.width) + size_t(k) * size_t(w + gap) + size_t(x)) * 4];
          for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(sum[c] / (shrink * shrink));
        }
    return out;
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
  playFor(2.2);  // the dummy reaches the heat at about 1.5 s and breaks a second later
  EXPECT_TRUE(rf::GameObject::find("Tub/Heat")->activeSelf()) << "the touch switched the heat on";
  const glm::vec4 c = rf::MaterialLibrary::find("dummyYellow")->color;
  EXPECT_GT(c.x, 0.9f);
  EXPECT_LT(c.y, 0.6f) << "on its way from yellow to red";
  EXPECT_FALSE(won()) << "breaks only when the tint is done";
  EXPECT_GT(variety(picture("play-tint.png")), 12);
}

// The hazard families at work in their own levels, each drawn a moment after its stored
// solution makes it act: the saw's cut, the bomb's blast, the fan's wind rolling a ball
// towards the cannon once the dummy no longer shields it, the spark jumping from the
// socket, the toaster cooking the dummy it swallowed, the pit lit by the camp fire's logs,
// and the laser burning into a lifted dummy.
class HazardPicture : public LevelPicture {
 protected:
  // Plays the level's solution to its win and draws the picture `after` seconds later.
  void drawnAfterTheWin(int level, const char* by, double after, const char* name) {
    open(level);
    play(sceneName(level));
    e2e::Watch w;
    for (int i = 0; i < 6 * 60 && !won(); ++i) frame(w);
    ASSERT_TRUE(won());
    EXPECT_EQ(GameManager::instance->wonBy, by);
    playFor(after);
    EXPECT_GT(variety(picture(name)), 12);
  }
  // Plays the level's solution for `seconds` and draws that moment.
  void moment(int level, double seconds, const char* png) {
    open(level);
    play(sceneName(level));
    playFor(seconds);
    EXPECT_GT(variety(picture(png)), 12);
  }
};

TEST_F(HazardPicture, ASawCutting) { drawnAfterTheWin(6, "saw", 0.05, "play-saw.png"); }

TEST_F(HazardPicture, ABombsBlast) { drawnAfterTheWin(7, "bomb", 0.03, "play-blast.png"); }

TEST_F(HazardPicture, AFanBlowingABallAcrossTheYard) {
  open(16);
  play("level016");
  rf::GameObject* ball = rf::GameObject::find("Ball");
  ASSERT_TRUE(ball);
  const float start = ball->transform().position().x;
  e2e::Watch w;
  playFor(0.45);  // the finger comes down at 0.5 s
  EXPECT_NEAR(ball->transform().position().x, start, 0.05f) << "the dummy in the wind shields the ball";
  for (int i = 0; i < 3 * 60 && ball->transform().position().x < start + 0.6f; ++i) frame(w);
  EXPECT_GT(ball->transform().position().x, start + 0.6f) << "lifted out of the wind, the dummy lets it through";
  EXPECT_FALSE(anyBroken()) << "drawn before the cannon fires";
  EXPECT_GT(variety(picture("play-wind.png")), 12);
}

TEST_F(LevelPicture, TheMagnetPullsTheLetGoDummyTowardTheSaw) {
  open(43);
  play("level043");
  playFor(1.0);  // let go at 1.05 s inside the field
  rf::GameObject* magnet = rf::GameObject::find("Magnet");
  ASSERT_TRUE(magnet && magnet->activeInHierarchy());
  rf::Rigidbody* chest = puppets[0]->muscle(rf::humanoid::Chest).body.get();
  const float before = glm::distance(chest->position(), magnet->transform().position());
  playFor(0.1);
  EXPECT_FALSE(rf::Input::getMouseButton(0)) << "nothing holds the dummy now but the magnet";
  EXPECT_LT(glm::distance(chest->position(), magnet->transform().position()), before - 0.1f);
  EXPECT_FALSE(won()) << "drawn in, not yet through the blade";
  EXPECT_GT(variety(picture("play-magnet.png")), 12);
}

TEST_F(LevelPicture, TheButtonDropsAPowerUpOnTheDummyAndItGrows) {
  open(52);
  play("level052");
  playFor(2.1);
  auto* button = rf::GameObject::find("Button/Cap")->getComponent<PressButtonZo>();
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isButtonAlreadyPressed);
  auto* grow = rf::GameObject::find("Grow")->getComponent<powerUpSize>();
  ASSERT_TRUE(grow && grow->gameObject()->activeSelf()) << "the button's event dropped the power-up";
  EXPECT_TRUE(grow->isentered);
  EXPECT_GT(grow->figureScaling->masterScale, 1.2f) << "growing";
  EXPECT_FALSE(won()) << "not yet up in the saw";
  EXPECT_GT(variety(picture("play-button.png")), 12);
}

// Level 33: the dummy let go over the jelly, drawn in the step it strikes and throws
// him upward (it rests from then on), before he reaches the saw.
TEST_F(LevelPicture, ADummyLandingOnTheBouncyJelly) {
  open(33);
  play("level033");
  auto* jelly = rf::GameObject::find("Jelly")->getComponent<ForceJellyZo>();
  ASSERT_TRUE(jelly);
  e2e::Watch w;
  for (int i = 0; i < 5 * 60 && jelly->canApplyForce; ++i) frame(w);
  EXPECT_FALSE(jelly->canApplyForce) << "the dummy never struck the jelly";
  EXPECT_FALSE(rf::Input::getMouseButton(0)) << "let go before he lands";
  EXPECT_FALSE(won());
  EXPECT_GT(variety(picture("play-jelly.png")), 12);
}

// Level 34: the jelly lid held up by the particles under the finger (a soft pick draws
// no line), the bomb bare in its crate and the dummy untouched beside it.
TEST_F(LevelPicture, AJellyLidHeldUpByItsParticles) {
  open(34);
  play("level034");
  rf::SoftBody* lid = rf::GameObject::find("Soft Bodies/Soft Block/Jelly")->getComponent<rf::SoftBody>();
  ASSERT_TRUE(lid);
  const float rest = lid->centerOfMass().y;
  playFor(1.3);
  auto* drag = rf::findObjectOfType<forcePoint1>();
  ASSERT_TRUE(drag);
  EXPECT_TRUE(drag->isSoftBodyPicked) << "the touch took the jelly, not the dummy";
  EXPECT_GT(lid->centerOfMass().y, rest + 1.0f) << "lifted off the bomb";
  EXPECT_FALSE(anyBroken());
  EXPECT_GT(variety(picture("play-soft-grab.png")), 12);
}

// A finger track at a finger's pace, one move a frame: from `from` to `to` (normalised
// screen points) at `speed` screen heights per second, starting at time t.
std::string fingerMoves(double& t, rf::vec2& at, rf::vec2 to, float speed) {
  std::string yaml;
  const float len = std::hypot((to.x - at.x) * 540.0f / 960.0f, to.y - at.y);
  const int steps = std::max(1, static_cast<int>(std::ceil(len / speed * 60)));
  const rf::vec2 from = at;
  for (int i = 1; i <= steps; ++i) {
    t += len / speed / steps;
    at = from + (to - from) * (static_cast<float>(i) / steps);
    yaml += fmt::format("- {{ t: {:.4f}, move: [{:.4f}, {:.4f}] }}\n", t, at.x, at.y);
  }
  return yaml;
}

TEST_F(LevelPicture, AFlickThrowsTheDummyHighAcrossTheYard) {
  open(1);
  // Grab the chest, draw the dummy down and aside, flick it up and across at three
  // screen heights a second and let go on the way.
  double t = 0.3;
  rf::vec2 at(0.5f, 0.33f);
  std::string track = fmt::format("- {{ t: {:.4f}, down: [{:.4f}, {:.4f}] }}\n", t, at.x, at.y);
  track += fingerMoves(t, at, {0.32f, 0.4f}, 1.0f);
  t += 0.4;
  const double flick = t;
  track += fingerMoves(t, at, {0.7f, 0.62f}, 3.0f);
  const double release = t;
  track += fmt::format("- {{ t: {:.4f}, up: true }}\n", t + 0.01);
  play("level001", track);
  rf::Rigidbody* pelvis = puppets[0]->muscle(rf::humanoid::Pelvis).body.get();
  std::vector<rf::Image> frames;
  const double shots[] = {0.45, flick - 0.05, release - 0.03, release + 0.3, release + 0.75, release + 2.2};
  double now = 0;
  float highest = 0;
  e2e::Watch w;
  for (double at : shots) {
    for (; now + 1.0 / 60 < at; now += 1.0 / 60) {
      frame(w);
      highest = std::max(highest, pelvis->position().y);
    }
    frames.push_back(picture(("strip-frame-" + std::to_string(frames.size()) + ".png").c_str()));
    now += 1.0 / 60;
  }
  EXPECT_GT(highest, 3.5f) << "the flick carries the dummy high";
  EXPECT_TRUE(w.finite);
  for (const rf::Image& f : frames) EXPECT_GT(variety(f), 12);
  if (const char* out = std::getenv("RAGFLING_SHOT_DIR")) {
    for (size_t k = 0; k < frames.size(); ++k)
      std::filesystem::remove(std::filesystem::path(out) / ("strip-frame-" + std::to_string(k) + ".png"));
    rf::writePng((std::filesystem::path(out) / "strip-fling.png").string(), strip(frames, 3));
  }
}

TEST_F(HazardPicture, ASocketShocksTheDummy) { moment(21, 1.40, "play-shock.png"); }
TEST_F(HazardPicture, TheToasterCooksTheDummy) { moment(22, 3.10, "play-toaster.png"); }
TEST_F(HazardPicture, TheCampFireLightsThePit) { moment(26, 2.60, "play-fire.png"); }
TEST_F(HazardPicture, TheLaserBurnsALiftedDummy) { moment(24, 3.00, "play-laser.png"); }

}  // namespace
