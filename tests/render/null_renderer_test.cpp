/*
 * Checks the bookkeeping a renderer that draws nothing still has to do, through free functions
 * that act on whichever renderer is current: texture ids and sizes, the overlay queue that
 * render() empties, and pixel reads that report failure.
 */
#include <gtest/gtest.h>

#include "engine/render/overlay.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace {

TEST(NullRenderer, HandsOutTextureIdsAndEmptiesTheOverlayEachFrame) {
  auto r = rf::makeNullRenderer({320, 480});
  rf::Renderer::setCurrent(r.get());
  EXPECT_TRUE(rf::Renderer::current().isNull());
  EXPECT_EQ(r->framebufferSize(), glm::ivec2(320, 480));
  const uint8_t px[16] = {};
  rf::TextureId a = rf::createTexture(2, 2, px), b = rf::createTexture(1, 4, px);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(rf::textureSize(b), glm::ivec2(1, 4));
  rf::updateTexture(b, 2, 1, px);
  EXPECT_EQ(rf::textureSize(b), glm::ivec2(2, 1));
  EXPECT_EQ(rf::createTexture(0, 3, px), 0u) << "bad sizes are refused";
  rf::destroyTexture(a);
  EXPECT_EQ(rf::textureSize(a), glm::ivec2(0));
  rf::TextureId c = rf::createTexture(1, 1, px);
  EXPECT_NE(c, a) << "ids are not reused";
  // Neither 0, the id a refused creation returns, nor an id never handed out may crash here.
  rf::destroyTexture(0);
  rf::destroyTexture(9999);

  rf::OverlayQuad q;
  q.max = {10, 10};
  rf::drawOverlayQuad(q);
  rf::OverlayQuad empty;
  empty.min = {5, 5};
  empty.max = {5, 9};
  rf::drawOverlayQuad(empty);  // zero width: skipped
  rf::setOverlayClip({0, 0}, {4, 4});
  rf::drawOverlayQuad(q);
  rf::clearOverlayClip();
  // Three quads were drawn and the zero-width one dropped, so index 1 is the quad drawn under the
  // clip.
  ASSERT_EQ(r->overlayQueue().size(), 2u);
  EXPECT_EQ(r->overlayQueue()[1].clip, glm::vec4(0, 0, 4, 4));
  r->render(rf::RenderFrame{});
  EXPECT_TRUE(r->overlayQueue().empty());
  rf::Image img;
  EXPECT_FALSE(r->readPixels(img));
  EXPECT_FALSE(rf::saveScreenshot("/tmp/never-written.png"));
  // The current renderer is held as a raw pointer, so it is cleared before r is destroyed.
  rf::Renderer::setCurrent(nullptr);
}

}  // namespace
