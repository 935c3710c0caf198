#pragma once
// A hidden portrait window with a GL renderer for the tests that draw the interface. Where
// the machine has no offscreen GL, `open` fails and the test skips.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace rf::test {

struct OffscreenGl {
  std::unique_ptr<rf::Window> window;
  std::unique_ptr<rf::Renderer> renderer;

  // Makes the renderer current and sizes the screen to its framebuffer.
  bool open(int width, int height, const rf::GlRendererSettings& settings = {}) {
    rf::WindowSettings s;
    s.size = {width, height};
    s.hidden = true;
    s.vsync = false;
    window = rf::Window::create(s);
    if (window) renderer = rf::makeGlRenderer(*window, settings);
    if (!renderer) return false;
    rf::Renderer::setCurrent(renderer.get());
    const glm::ivec2 fb = renderer->framebufferSize();
    rf::Screen::setSize(fb.x, fb.y);
    return true;
  }
  void close() {
    rf::Renderer::setCurrent(nullptr);
    renderer.reset();
    window.reset();
    rf::Screen::setSize(540, 960);
  }
  // The last drawn frame; also written as `name` under RAGFLING_SHOT_DIR when that is set.
  rf::Image readFrame(const std::string& name) {
    rf::Image img;
    EXPECT_TRUE(renderer->readPixels(img));
    if (const char* out = std::getenv("RAGFLING_SHOT_DIR"); out && !name.empty()) {
      std::filesystem::create_directories(out);
      rf::writePng((std::filesystem::path(out) / name).string(), img);
    }
    return img;
  }
};

}  // namespace rf::test
