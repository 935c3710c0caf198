// The damped bounce, the five rotations, the scrolling texture, the frame-time read-out
// and the first-run object.
#include <cmath>
#include <functional>

#include "effects/elastic_effect.h"
#include "effects/fps_display.h"
#include "effects/rotations.h"
#include "effects/texture_offset_controller.h"
#include "effects/video_on.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "props_fixture.h"

namespace props_test {
namespace {

using rf::GameObject;
using rf::vec3;

constexpr double kPi = 3.14159265358979;

// The height checked is 0.5 * sin(2t) * exp(-t/2). It peaks near t = 0.66 at about 0.35 and first
// returns to zero where 2t = pi, hence the 0.3 and pi/2 limits below.
TEST_F(PropsTest, TheBounceStartsUpCrossesRestAtHalfPiAndIsAtRestFromTwoSeconds) {
  GameObject* parent = object("Shelf", {10, 0, 0});
  GameObject* g = object("Sign", {10, 2, 1}, "", parent);
  auto* bounce = g->addComponent<ElasticEffect>();
  engine.frame();
  // The parent sits at x = 10, so the world position (10, 2, 1) becomes (0, 2, 1) locally.
  EXPECT_EQ(bounce->initialPosition, vec3(0, 2, 1)) << "the local rest position";
  ASSERT_TRUE(bounce->isElasticEffectActive);

  float prev = 0;
  // A negative value means no crossing has been seen yet, so later crossings cannot overwrite the
  // first.
  double crossed = -1;
  float peak = 0;
  while (bounce->isElasticEffectActive) {
    const double before = bounce->elapsedTime;
    engine.frame();
    const float off = g->transform().localPosition().y - 2;
    // The frame that ends the bounce is left out of the curve check: at t = 2 the formula still
    // gives about -0.14, while the sign is already back at rest.
    if (!bounce->isElasticEffectActive) break;
    const float t = bounce->elapsedTime;
    EXPECT_NEAR(off, 0.5f * std::sin(2 * t) * std::exp(-t / 2), 1e-5f) << "t = " << t;
    EXPECT_EQ(g->transform().localPosition().x, 0);
    peak = std::max(peak, off);
    // The crossing lies somewhere between two frames, so the midpoint of their times is taken;
    // that is at most half a frame off, within the 1/60 tolerance.
    if (prev > 0 && off <= 0 && crossed < 0) crossed = 0.5 * (before + t);
    prev = off;
  }
  EXPECT_GT(peak, 0.3f) << "up first";
  EXPECT_NEAR(crossed, kPi / 2, 1.0 / 60) << "the first crossing of rest";
  EXPECT_GE(bounce->elapsedTime, 2.0f);
  // The bounce ends on the first frame at or past 2 s, so it overshoots by less than one frame;
  // the extra half frame absorbs rounding in the summed time.
  EXPECT_LT(bounce->elapsedTime, 2.0f + 1.5f / 60);
  EXPECT_EQ(g->transform().localPosition(), vec3(0, 2, 1)) << "exactly at rest";
  engine.runFrames(30);
  EXPECT_EQ(g->transform().localPosition(), vec3(0, 2, 1));
}

TEST_F(PropsTest, RestartingTheBounceBeginsAgainAroundTheSameRest) {
  GameObject* g = object("Sign", {0, 1, 0});
  auto* bounce = g->addComponent<ElasticEffect>();
  // Set before the first frame, because the component starts itself during that frame.
  bounce->autoStart = false;
  engine.runFrames(10);
  EXPECT_EQ(g->transform().position(), vec3(0, 1, 0)) << "no autostart: still";
  bounce->StartElasticEffect();
  engine.runFrames(30);
  // After 30 frames t is about 0.5 and the height about 1.33, so a restart that took the current
  // point as rest would fail the check below.
  ASSERT_GT(g->transform().position().y, 1.1f);
  bounce->StartElasticEffect();  // mid-bounce, away from rest
  EXPECT_EQ(bounce->elapsedTime, 0);
  engine.frame();
  const float t = bounce->elapsedTime;
  EXPECT_NEAR(g->transform().position().y, 1 + 0.5f * std::sin(2 * t) * std::exp(-t / 2), 1e-5f)
      << "about the first rest, not the point it was at";
  seconds(2.1);
  EXPECT_EQ(g->transform().position(), vec3(0, 1, 0));
}

struct RotationCase {
  const char* name;
  std::function<void(GameObject*)> add;
  vec3 startEuler;
  // Turns about a local axis are written as start * turn; Rotate's case adds to the Euler x angle
  // instead.
  rf::quat afterHalfSecond;  // expected world rotation after 30 frames
  bool followsTimeScale;
};

TEST_F(PropsTest, TheFiveRotationsTurnAsConfiguredAndOnlyRotaterIgnoresTheClock) {
  using rf::math::euler;
  // Thirty frames are half a second: 60 degrees a second takes x from 10 to 40, and 90 gives 45.
  // Rotater turns per frame, so 2 * 30 = 60.
  const RotationCase cases[] = {
      {"Rotate", [](GameObject* g) { g->addComponent<Rotate>()->speed = 60; }, {10, 20, 30},
       euler(40, 20, 30), true},
      {"RotateObj",
       [](GameObject* g) {
         auto* r = g->addComponent<RotateObj>();
         r->rotateSpeed = 90;
         r->rotDir = {1, 0, 0};
       },
       {0, 90, 0}, euler(0, 90, 0) * euler(45, 0, 0), true},
      {"WingsRotation", [](GameObject* g) { g->addComponent<WingsRotation>(); }, {0, 0, 0}, euler(0, 250, 0),
       true},
      {"FidgetRotation", [](GameObject* g) { g->addComponent<FidgetRotation>(); }, {90, 0, 0},
       euler(90, 0, 0) * euler(0, 15, 0), true},
      {"Rotater", [](GameObject* g) { g->addComponent<Rotater>()->Speed = 2; }, {0, 0, 45},
       euler(0, 0, 45) * euler(0, 60, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = object(c.name);
    g->transform().setEulerAngles(c.startEuler);
    c.add(g);
    engine.frame();  // start; the first frame turns too
    engine.runFrames(29);
    EXPECT_LT(rf::math::angle(g->transform().rotation(), c.afterHalfSecond), 0.05f);
    rf::Time::setTimeScale(0);
    const rf::quat held = g->transform().rotation();
    engine.runFrames(10);
    const float moved = rf::math::angle(held, g->transform().rotation());
    if (c.followsTimeScale)
      EXPECT_LT(moved, 1e-4f) << "stopped with the clock";
    else
      EXPECT_NEAR(moved, 20, 0.01f) << "two degrees a frame whatever the clock";
    // The time scale is global, so the next case would stand still if it stayed at 0.
    rf::Time::setTimeScale(1);
    rf::destroy(g);
    engine.frame();
  }
}

TEST_F(PropsTest, ScrollingTextureMovesOnlyItsOwnRenderersCopy) {
  rf::Material m;
  m.pattern = rf::Pattern::Stripes;
  auto shared = rf::MaterialLibrary::add("stripes.test", m);
  GameObject* a = object("Belt");
  auto* ra = a->addComponent<rf::MeshRenderer>();
  ra->meshName.name = "box";
  ra->materialName.name = "stripes.test";
  auto* scroll = a->addComponent<TextureOffsetController>();
  scroll->scrollSpeed = 0.25f;
  GameObject* b = object("Still");
  auto* rb = b->addComponent<rf::MeshRenderer>();
  rb->meshName.name = "box";
  rb->materialName.name = "stripes.test";
  seconds(2);
  EXPECT_EQ(scroll->rend.get(), ra);
  ASSERT_TRUE(ra->hasOwnMaterial());
  EXPECT_FLOAT_EQ(ra->drawnMaterial()->textureOffset.x, 0);
  // The offset follows the clock times the speed, so a clock at 2 s gives 0.5.
  EXPECT_NEAR(ra->drawnMaterial()->textureOffset.y, now() * 0.25, 1e-5);
  EXPECT_EQ(shared->textureOffset, rf::vec2(0)) << "the shared material stays";
  EXPECT_EQ(rb->drawnMaterial()->textureOffset, rf::vec2(0));
}

TEST_F(PropsTest, FrameTimeReadOutSmoothsAndWithTheClockStoppedGrowsWithoutBound) {
  GameObject* g = object("FPS");
  auto* fps = g->addComponent<fpsDisplay>();
  // Each frame keeps 0.9 of the old error, so after 120 frames only about 3e-6 of it is left.
  engine.runFrames(120);
  EXPECT_NEAR(fps->deltaTime, 1.0f / 60, 1e-5f);
  EXPECT_EQ(fpsDisplay::format(fps->deltaTime), "16.7 ms (60 fps)");
  EXPECT_EQ(fpsDisplay::format(0.0125f), "12.5 ms (80 fps)");
  rf::Time::setTimeScale(0);
  engine.runFrames(20);
  const float a = fps->deltaTime;
  EXPECT_NEAR(a, 1.0f / 60 * std::pow(0.9f, 20), 1e-6f) << "a tenth of the way to 0 each frame";
  engine.runFrames(200);
  // 0.9^200 is about 7e-10, well under the 1e-8 limit.
  EXPECT_LT(fps->deltaTime, a * 1e-8f);
  EXPECT_GT(1 / fps->deltaTime, 1e9f);
  EXPECT_EQ(g->scene(), &engine.scenes().persistentScene()) << "kept across scene loads";
}

TEST_F(PropsTest, TheFirstRunObjectShowsOnceAndNotOnASecondRun) {
  // Each run builds new objects and returns whether its own video was switched on, so only the
  // stored preference links one run to the next.
  auto run = [&] {
    GameObject* video = rf::GameObject::create("Video");
    video->setActive(false);
    rf::GameObject::create("Intro")->addComponent<videoOn>()->video = video;
    engine.frame();
    return video->activeSelf();
  };
  EXPECT_TRUE(run()) << "first run";
  EXPECT_EQ(rf::Prefs::getInt("videoPlayer", 0), 1);
  // Closing and reopening makes the second run depend on what was written to the directory, not on
  // values held in memory.
  rf::Prefs::close();
  rf::Prefs::open(dir.path());  // the next start of the game reads the stored key
  EXPECT_FALSE(run()) << "second run";
  EXPECT_EQ(rf::Prefs::getInt("videoPlayer", 0), 1);
}

}  // namespace
}  // namespace props_test
