#include "ui_fixture.h"

#include "engine/input/input.h"

namespace rf::testing {
namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
  const vec2 ref(1080, 1920);
  struct Case {
    vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{540, 960}, 0.0f, 0.5f},      {{540, 960}, 1.0f, 0.5f},    {{1080, 1080}, 0.0f, 1.0f},
      {{1080, 1080}, 1.0f, 0.5625f}, {{1080, 1080}, 0.5f, 0.75f}, {{2160, 1920}, 0.5f, 1.41421356f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(c.screen, ref, c.match), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

using Layout = UiFixture;

TEST_F(Layout, AnchorsPivotAndSizeInCanvasUnits) {
  // Half scale: the canvas is 1080 × 1920 units on a 540 × 960 screen.
  auto* centred = element("Centred", {100, -200}, {400, 200})->getComponent<RectTransform>();
  expectRect(centred->screenRect(), 220, 330, 200, 100);
  EXPECT_NEAR(centred->position().x, 320, 1e-3f);

  // Stretch across the top with a 40-unit margin each side, 150 high, pivot at the top.
  auto* bar = element("Bar", {0, -20}, {-80, 150})->getComponent<RectTransform>();
  bar->anchorMin = {0, 1};
  bar->anchorMax = {1, 1};
  bar->pivot = {0.5f, 1};
  expectRect(bar->screenRect(), 20, 960 - 10 - 75, 500, 75);
  EXPECT_NEAR(bar->size().x, 1000, 1e-3f);

  // A child anchored to its parent's bottom-left corner.
  auto* child = element("Child", {10, 10}, {20, 20}, bar->gameObject())->getComponent<RectTransform>();
  child->anchorMin = child->anchorMax = {0, 0};
  child->pivot = {0, 0};
  expectRect(child->screenRect(), 25, 880, 10, 10);

  // The object's scale grows it about its pivot, children included.
  bar->transform().setLocalScale({2, 1, 1});
  expectRect(bar->screenRect(), -230, 875, 1000, 75);
  expectRect(child->screenRect(), -220, 880, 20, 10);

  // Not under a canvas: empty.
  auto* loose = GameObject::create("Loose")->addComponent<RectTransform>();
  expectRect(loose->screenRect(), 0, 0, 0, 0);
}

TEST_F(Layout, ScreenSizeChangesRescaleTheCanvas) {
  auto* r = element("Box", {0, 0}, {1080, 200})->getComponent<RectTransform>();
  r->anchorMin = {0, 0.5f};
  r->anchorMax = {1, 0.5f};
  r->sizeDelta = {0, 200};
  expectRect(r->screenRect(), 0, 430, 540, 100);
  Screen::setSize(1080, 1920);
  expectRect(r->screenRect(), 0, 860, 1080, 200);
  canvas->scaleWithScreenSize = false;
  canvas->constantScale = 2;
  expectRect(r->screenRect(), 0, 760, 1080, 400);
  Screen::setSize(540, 960);
}

// The finger icon: game code moves it to the pointer every frame.
TEST_F(Layout, ElementFollowsThePointer) {
  GameObject* holder = element("Holder", {-100, 300}, {500, 500});
  holder->transform().setLocalScale({0.5f, 0.5f, 1});
  auto* icon = element("FingerIcon", {0, 0}, {120, 120}, holder)->getComponent<RectTransform>();
  icon->pivot = {0.5f, 1.0f};  // the fingertip is the top centre
  icon->gameObject()->addComponent<UiImage>()->sprite = "finger";
  icon->gameObject()->getComponent<UiImage>()->raycastTarget = false;

  const vec2 track[] = {{100, 200}, {333.5f, 901.25f}, {0, 0}, {539, 959}};
  for (vec2 p : track) {
    input->queuePointerMove(p);
    engine->frame();
    icon->setPosition(Input::mousePosition());
    EXPECT_NEAR(icon->position().x, p.x, 1e-3f);
    EXPECT_NEAR(icon->position().y, p.y, 1e-3f);
    const Rect r = icon->screenRect();
    EXPECT_NEAR(r.center().x, p.x, 1e-3f);
    EXPECT_NEAR(r.max().y, p.y, 1e-3f);
    EXPECT_NEAR(r.width, 30, 1e-3f);  // 120 units × canvas 0.5 × holder 0.5
  }
  // The icon itself does not block picks under it.
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(icon->position() - vec2(0, 10)));
}

}  // namespace
}  // namespace rf::testing
