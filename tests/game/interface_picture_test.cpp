// The Gameplay interface as the scene file lays it out, drawn offscreen on a portrait
// phone screen: the label and buttons over a level, the settings window, the completion
// panel. With RAGFLING_SHOT_DIR set the pictures are also written there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/file_error.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/platform/progression_analytics.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"
#include "game/register_types.h"
#include "services/test_ads_overlay.h"
#include "io/temp_dir.h"
#include "support/offscreen_gl.h"

namespace {

// The window size is also the pixel grid of each picture, so points taken from the layout can be
// looked up in the image without scaling.
constexpr int kWidth = 540, kHeight = 960;

// Owns what must outlive the engine, which is local to the test body: by the time TearDown runs
// the engine is already destroyed, while the GL context, the prefs and the analytics recorder
// still stand.
struct InterfacePicture : ::testing::Test {
  rf::test::TempDir dir;
  rf::test::OffscreenGl gl;
  rf::RecordingProgressionAnalytics progression;

  void SetUp() override {
    // A skip leaves SetUp here, so prefs and analytics are not set up; googletest still calls
    // TearDown afterwards, which then runs without them.
    if (!gl.open(kWidth, kHeight, {false, 1024})) GTEST_SKIP() << "no offscreen GL on this machine";
    // Prefs go to the temporary directory, so a run neither reads nor changes the settings of the
    // machine's user.
    rf::Prefs::open(dir.path());
    rf::ProgressionAnalytics::setCurrent(&progression);
  }
  void TearDown() override {
    // The current recorder is a pointer to a fixture member, so it is cleared before that member
    // is destroyed.
    rf::ProgressionAnalytics::setCurrent(nullptr);
    rf::Prefs::close();
    gl.close();
  }

  // Reads back the frame already drawn and draws nothing itself; after a change on screen the test
  // must run engine.frame() first or it gets the old picture.
  rf::Image picture(const char* name) { return gl.readFrame(name); }
  // Colour of a screen pixel.
  static glm::ivec3 at(const rf::Image& img, rf::vec2 p) {
    // Coordinates are cut down to whole pixels and counted from the bottom row, the same upward y
    // that inside() uses.
    const uint8_t* px = img.pixelFromBottom(static_cast<int>(p.x), static_cast<int>(p.y));
    return {px[0], px[1], px[2]};
  }
  // A point inside an element: by default low and centred, clear of its label and its
  // rounded corners.
  static rf::vec2 inside(const char* path, float up = 0.1f) {
    rf::GameObject* o = rf::GameObject::find(path);
    EXPECT_NE(o, nullptr) << path;
    // A function that returns a value cannot use ASSERT, so a missing element is recorded as a
    // failure and the corner point is returned to let the test go on.
    if (!o) return rf::vec2(0);
    rf::UiLayout layout;
    EXPECT_TRUE(rf::computeUiLayout(*o, layout)) << path;
    const rf::Rect r = layout.screenRect();
    // The height is a fraction counted from the bottom edge: with up at 0.1, a button 100 pixels
    // tall is sampled 10 pixels above its lower edge.
    return {r.center().x, r.y + r.height * up};
  }
  // Ranges instead of exact colours leave room for blending and shading. White fails on its blue
  // channel, and a dimmed yellow fails once red drops to 200 or below.
  static bool yellow(glm::ivec3 c) { return c.x > 200 && c.y > 150 && c.z < 90; }
  static bool darkCard(glm::ivec3 c) { return c.x < 60 && c.y < 60 && c.z < 70; }
};

TEST_F(InterfacePicture, GameplayInterfaceOnAPortraitScreen) {
  rf::Engine engine;
  rf::installSystems(engine);
  game::registerTypes();
  std::vector<rf::FileError> errors;
  // Scene files are registered before any load by name, and a parse error ends the test here with
  // the file messages.
  ASSERT_TRUE(rf::useSceneFiles(engine.scenes(), errors)) << rf::formatErrors(errors);
  ASSERT_TRUE(engine.scenes().loadNow("Gameplay"));
  // Within these frames the first level becomes the active scene on top of the loaded Gameplay
  // scene, which the name check below relies on.
  engine.runFrames(3);
  GameManager& gm = *GameManager::instance;
  ASSERT_EQ(engine.scenes().activeScene()->name(), "level001");
  EXPECT_EQ(gm.LevelText->text, "Level 1");

  rf::Image playing = picture("gameplay.png");
  EXPECT_TRUE(yellow(at(playing, inside("GameManager/Canvas/Settings Button"))));
  EXPECT_TRUE(yellow(at(playing, inside("GameManager/Canvas/Retry Button"))));
  EXPECT_FALSE(darkCard(at(playing, {kWidth / 2.0f, kHeight / 2.0f}))) << "the level shows, no panel over it";

  // click() runs the button's handler at once, so the window's state can be checked before the
  // next frame; only the picture needs that frame.
  gm.settingsButton->getComponent<rf::Button>()->click();
  EXPECT_TRUE(gm.settingsWindow->activeSelf());
  engine.frame();
  rf::Image settings = picture("settings.png");
  EXPECT_TRUE(yellow(at(settings, inside("GameManager/Canvas/Settings Window/Card/Sound Toggle"))));
  // Going 40 pixels down from the title lands on the bare card, where no letters can change the
  // colour.
  EXPECT_TRUE(
      darkCard(at(settings, inside("GameManager/Canvas/Settings Window/Card/Title") - rf::vec2(0, 40))));
  rf::GameObject::find("GameManager/Canvas/Settings Window/Card/Vibration Toggle")
      ->getComponent<rf::Button>()
      ->click();
  engine.frame();
  rf::Image vibrationOff = picture("settings-vibration-off.png");
  EXPECT_FALSE(yellow(at(vibrationOff, inside("GameManager/Canvas/Settings Window/Card/Vibration Toggle"))))
      << "the off marker dims the toggle";
  // The fallback of -1 tells a key that was never written from the stored 0 for off.
  EXPECT_EQ(rf::Prefs::getInt("isHapticEnabled", -1), 0);
  rf::GameObject::find("GameManager/Canvas/Settings Window/Card/Close Button")
      ->getComponent<rf::Button>()
      ->click();
  EXPECT_FALSE(gm.settingsWindow->activeSelf());

  rf::GameObject::find("GameManager/Canvas/Shop Button")->getComponent<rf::Button>()->click();
  ASSERT_TRUE(gm.shopPanel->activeSelf());
  engine.frame();
  rf::Image shop = picture("shop.png");
  EXPECT_TRUE(darkCard(at(shop, inside("GameManager/Canvas/Shop Panel/Card/Title") - rf::vec2(0, 40))));
  // The search is case-sensitive and covers the texts found under the panel, so a placeholder
  // label added later fails here with its wording.
  for (const rf::Text* t : gm.shopPanel->getComponentsInChildren<rf::Text>())
    EXPECT_EQ(t->text.find("soon"), std::string::npos) << "the shop offers nothing it cannot give: " << t->text;
  rf::GameObject::find("GameManager/Canvas/Shop Panel/Card/Close Button")
      ->getComponent<rf::Button>()
      ->click();
  EXPECT_FALSE(gm.shopPanel->activeSelf());

  // Shown directly, without playing through whatever leads to it in the game.
  gm.rateUs->setActive(true);
  engine.frame();
  rf::Image rate = picture("rate-us.png");
  // The stars stay dim until pressed; the third lights three.
  EXPECT_FALSE(yellow(at(rate, inside("GameManager/Canvas/Rate Us/Card/Stars/Star 3", 0.5f))));
  rf::GameObject::find("GameManager/Canvas/Rate Us/Card/Stars/Star 3")->getComponent<rf::Button>()->click();
  engine.frame();
  rf::Image rated = picture("rate-us-rated.png");
  EXPECT_TRUE(yellow(at(rated, inside("GameManager/Canvas/Rate Us/Card/Stars/Star 3", 0.5f))));
  // With the third star pressed, the fourth must stay dim: the rating fills up to the pressed star
  // and no further.
  EXPECT_FALSE(yellow(at(rated, inside("GameManager/Canvas/Rate Us/Card/Stars/Star 4", 0.5f))));
  rf::GameObject::find("GameManager/Canvas/Rate Us/Card/Later Button")->getComponent<rf::Button>()->click();
  EXPECT_FALSE(gm.rateUs->activeSelf());

  rf::Transform& canvas = rf::GameObject::find("GameManager/Canvas")->transform();
  rf::GameObject* offline = canvas.find("No Internet")->gameObject();
  ASSERT_TRUE(offline);
  offline->setActive(true);
  engine.frame();
  rf::Image noNet = picture("no-internet.png");
  EXPECT_TRUE(yellow(at(noNet, inside("GameManager/Canvas/No Internet/Card/Retry Button", 0.1f))));
  // Hidden again so that it does not lie over the test ad in the next picture.
  offline->setActive(false);

  rf::GameObject* testAd = canvas.find("Test Ads/Full Screen")->gameObject();
  ASSERT_TRUE(testAd);
  // The overlay component is switched off first, so the panel keeps the state the test gives it
  // during the frame below.
  rf::GameObject::find("GameManager/Canvas/Test Ads")->getComponent<TestAdsOverlay>()->setEnabled(false);
  testAd->setActive(true);
  engine.frame();
  rf::Image ad = picture("test-ad.png");
  EXPECT_TRUE(yellow(at(ad, inside("GameManager/Canvas/Test Ads/Full Screen/Badge", 0.2f))));
  testAd->setActive(false);

  // The level is won before the panel is asked for, the same order as in play.
  gm.Win();
  gm.levelcompleteshow();  // at once: the 2 s delay is covered by the flow tests
  engine.frame();
  rf::Image complete = picture("complete.png");
  EXPECT_TRUE(yellow(at(complete, inside("GameManager/Canvas/Complete Panel/Card/Ribbon"))));
  EXPECT_FALSE(gm.retryButton->activeSelf());
  // Stops the test before the pointer is used on the next line.
  ASSERT_TRUE(gm.shopButton);
  EXPECT_FALSE(gm.shopButton->activeSelf()) << "SHOP leaves with the other buttons";
}

}  // namespace
