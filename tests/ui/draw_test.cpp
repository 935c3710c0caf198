/*
 * Checks what the UI queues for the overlay and what the text rasterizer returns. The Draw tests
 * build elements through UiFixture, run engine frames against a RecordingRenderer and compare the
 * queued quads, whose coordinates are in pixels while elements are sized in canvas units of half a
 * pixel. The TextRaster tests call ui_detail directly and need neither an engine nor a renderer.
 * The current renderer and the screen size are set through static calls, so a test that changes
 * one puts it back before it ends.
 */
#include "ui_fixture.h"

#include <string>
#include <tuple>

#include "engine/ui/detail/text_raster.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_sprites.h"

namespace rf::testing {
namespace {

class Draw : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Renderer::setCurrent(&renderer);
  }
  void TearDown() override {
    UiFixture::TearDown();  // objects go before the renderer they drew with
  }
  // The first take() throws away whatever was queued earlier, so the result holds the commands of
  // exactly one engine frame.
  std::vector<OverlayCommand> frame() {
    renderer.take();
    engine->frame();
    return renderer.take();
  }
  // A derived member is destroyed before the base fixture's members, so the engine has to be reset
  // in TearDown and not left to the fixture's destructor.
  RecordingRenderer renderer;
};

TEST_F(Draw, ButtonTintFollowsItsState) {
  Button* b = makeButton();
  b->gameObject()->getComponent<UiImage>()->cornerRadius = 40;
  auto q = frame();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].quad.min, vec2(170, 430));
  EXPECT_EQ(q[0].quad.max, vec2(370, 530));
  EXPECT_FLOAT_EQ(q[0].quad.cornerRadius, 20.0f);  // canvas units → pixels
  EXPECT_FLOAT_EQ(q[0].quad.color.x, 1.0f);

  // (270, 480) is the centre of the button's pixel rect, 170..370 × 430..530.
  input->queuePointerDown({270, 480});
  q = frame();
  EXPECT_FLOAT_EQ(q[0].quad.color.x, b->pressedColor.x);
  input->queuePointerUp({270, 480});
  q = frame();
  // The pointer is still over the button after the release, so the tint goes to highlighted and
  // not back to normal.
  EXPECT_FLOAT_EQ(q[0].quad.color.x, b->highlightedColor.x);
  b->interactable = false;
  q = frame();
  EXPECT_FLOAT_EQ(q[0].quad.color.w, b->disabledColor.w);
}

// Commands come out parent first: q[0] is the panel and q[1] is its child bar.
TEST_F(Draw, OrderAlphaAndFill) {
  GameObject* panel = element("Panel", {0, 0}, {1080, 1920});
  panel->addComponent<UiImage>()->color = Color(0, 0, 0, 0.8f);
  panel->addComponent<CanvasGroup>()->alpha = 0.5f;
  auto* bar = element("Bar", {0, 0}, {400, 40}, panel)->addComponent<UiImage>();
  bar->fillAmount = 0.25f;
  element("Hidden", {0, 0}, {10, 10}, panel)->addComponent<UiImage>()->color = Color(1, 1, 1, 0);
  auto q = frame();
  ASSERT_EQ(q.size(), 2u);  // fully transparent images are not queued
  // The image's own alpha times the group's: 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(q[0].quad.color.w, 0.4f);
  // 400 units are 200 pixels at half scale, and a quarter fill leaves 50. The uv is cut by the
  // same quarter, so the sprite is cropped and not squeezed.
  EXPECT_FLOAT_EQ(q[1].quad.max.x - q[1].quad.min.x, 50.0f);
  EXPECT_FLOAT_EQ(q[1].quad.uv.z, 0.25f);
}

TEST_F(Draw, TextIsRasterizedOnlyWhenItChanges) {
  auto* label = element("Label", {0, 0}, {600, 100})->addComponent<Text>();
  label->text = "Level 12";
  label->fontSize = 60;
  label->alignment = TextAnchor::UpperLeft;
  auto q = frame();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(label->rasterCount(), 1);
  const glm::ivec2 size = renderer.textureSize(q[0].quad.texture);
  EXPECT_GT(size.x, 60);
  EXPECT_GE(size.y, 30);               // 60 units at half scale: a 30-pixel face
  EXPECT_EQ(q[0].quad.min.x, 120.0f);  // rect 120..420 × 455..505, text at its top-left
  EXPECT_EQ(q[0].quad.max.y, 505.0f);

  // A frame with nothing changed, which must leave the count at 1.
  frame();
  label->color.w = 0.5f;  // fading does not rasterize again
  q = frame();
  EXPECT_EQ(label->rasterCount(), 1);
  EXPECT_FLOAT_EQ(q[0].quad.color.w, 0.5f);

  label->text = "Level 13";
  frame();
  EXPECT_EQ(label->rasterCount(), 2);
  // Outline and shadow change together before one frame, so they cost a single raster: 2 becomes
  // 3.
  label->outlineWidth = 4;
  label->shadowOffset = {4, -4};
  q = frame();
  EXPECT_EQ(label->rasterCount(), 3);
  EXPECT_EQ(q[0].quad.texture, label->cachedTexture());  // the texture is updated, not remade
  // The canvas scale goes from 0.5 to 1, so the 60-unit font needs a 60-pixel face and the
  // unchanged string is rasterized again.
  Screen::setSize(1080, 1920);
  frame();
  EXPECT_EQ(label->rasterCount(), 4);
  Screen::setSize(540, 960);
}

TEST_F(Draw, NothingIsDrawnHeadless) {
  Renderer::setCurrent(nullptr);
  auto* label = element("Label", {0, 0}, {600, 100})->addComponent<Text>();
  label->text = "headless";
  makeButton();
  engine->frame();
  // Renderer::current() still returns a renderer after setCurrent(nullptr). This has to be read
  // before the recording one is put back below.
  EXPECT_TRUE(Renderer::current().overlayQueue().empty());
  EXPECT_EQ(label->rasterCount(), 0);
  Renderer::setCurrent(&renderer);
}

struct FrameTimeLabel : Behaviour {
  // Makes the text differ on each call (16.6, 16.7 and so on), so a cached label can't be reused
  // for the next value.
  int n = 0;
  void onGUI() override {
    GuiStyle style;
    style.fontSize = 24;
    style.alignment = TextAnchor::MiddleLeft;
    Gui::label(Rect{10, 600, 540, 19}, std::to_string(16.6 + n++ * 0.1) + " ms", style);
  }
};

TEST_F(Draw, GuiLabelsDrawOverCanvasesAndDoNotPileUp) {
  makeButton();
  GameObject::create("fps")->addComponent<FrameTimeLabel>();
  std::vector<OverlayCommand> q;
  // Only the last frame's queue is kept. Two commands after 30 different strings show that older
  // labels are not drawn again.
  for (int i = 0; i < 30; ++i) q = frame();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NE(q[1].quad.texture, 0u);         // the label, after the button
  EXPECT_FLOAT_EQ(q[1].quad.min.x, 10.0f);  // middle-left in its rect
  // The rect starts at y = 600 and is 19 high, so its middle is 609.5; one pixel of slack allows
  // for rounding.
  EXPECT_NEAR((q[1].quad.min.y + q[1].quad.max.y) * 0.5f, 609.5f, 1.0f);
  EXPECT_LE(Gui::cachedLabels(), 2);
}

TEST(TextRaster, OutlineAndShadowGrowTheImage) {
  ui_detail::TextStyle st;
  st.pixelSize = 32;
  ui_detail::RasterText plain, outlined;
  ASSERT_TRUE(ui_detail::rasterizeText("Sound: ON", st, plain));
  int covered = 0;
  // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
  for (size_t i = 3; i < plain.rgba.size(); i += 4) covered += plain.rgba[i] > 128;
  EXPECT_GT(covered, 100);
  st.outlinePx = 3;
  st.shadowPx = {2, -2};
  ASSERT_TRUE(ui_detail::rasterizeText("Sound: ON", st, outlined));
  // A 3-pixel outline adds 3 on both sides, 6 in all, and the shadow adds the size of its offset,
  // 2, whichever way it points.
  EXPECT_EQ(outlined.width, plain.width + 6 + 2);
  EXPECT_EQ(outlined.height, plain.height + 6 + 2);
  EXPECT_EQ(ui_detail::measureText("Sound: ON", st), glm::ivec2(outlined.width, outlined.height));

  // Resetting the style drops the outline and shadow, which would otherwise count towards the
  // measured size.
  st = {};
  st.pixelSize = 20;
  st.wrapWidthPx = 80;
  const glm::ivec2 wrapped = ui_detail::measureText("tap to fling the dummy", st);
  EXPECT_LE(wrapped.x, 80);
  EXPECT_GT(wrapped.y, 3 * 20);
  ui_detail::RasterText empty;
  EXPECT_FALSE(ui_detail::rasterizeText("", st, empty));
}

// One face per weight is switched between sizes and outlines: a style must come out the
// same whatever was rasterized in between, outline passes included.
TEST(TextRaster, AStyleRastersTheSameAfterOtherSizesAndOutlines) {
  ui_detail::TextStyle first;
  first.pixelSize = 30;
  first.bold = true;
  first.outlinePx = 3;
  first.wrapWidthPx = 140;
  ui_detail::RasterText before, between, after;
  ASSERT_TRUE(ui_detail::rasterizeText("LEVEL COMPLETE again", first, before));
  const glm::ivec2 measured = ui_detail::measureText("LEVEL COMPLETE again", first);
  // The entries vary size, weight and outline, and two of them repeat the size of 30 with another
  // outline or weight. The first names the tuple type, which the plain brace lists after it take
  // on.
  for (auto [size, bold, outline] : {std::tuple{12, true, 1}, {30, true, 0}, {44, false, 2}, {30, false, 3}}) {
    ui_detail::TextStyle other;
    other.pixelSize = size;
    other.bold = bold;
    other.outlinePx = outline;
    ASSERT_TRUE(ui_detail::rasterizeText("Nice break!", other, between));
  }
  ASSERT_TRUE(ui_detail::rasterizeText("LEVEL COMPLETE again", first, after));
  EXPECT_EQ(ui_detail::measureText("LEVEL COMPLETE again", first), measured);
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  EXPECT_TRUE(after.rgba == before.rgba);
}

TEST_F(Draw, BuiltInSprites) {
  for (const char* name : {"finger", "circle", "ring"}) {
    EXPECT_NE(UiSprites::find(name), 0u) << name;
    EXPECT_GT(UiSprites::size(name).x, 32) << name;
  }
  EXPECT_TRUE(ui_detail::fontHasGlyph(0x261B));  // the pointing hand of the finger icon
  // An unknown name gives 0, the value that the loop above rules out for the built-in sprites.
  EXPECT_EQ(UiSprites::find("nope"), 0u);
  const uint8_t px[4] = {255, 0, 0, 255};
  const TextureId mine = UiSprites::add("dot", 1, 1, px);
  EXPECT_EQ(UiSprites::find("dot"), mine);
}

}  // namespace
}  // namespace rf::testing
