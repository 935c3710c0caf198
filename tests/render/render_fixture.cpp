/*
 * Opens one hidden GL window and renderer on first use, and has gtest destroy them at the end of
 * the run.
 */
#include "render_fixture.h"

namespace rftest {

namespace {
struct GlTeardown : ::testing::Environment {
  void TearDown() override {
    auto& gl = OffscreenGl::get();
    rf::Renderer::setCurrent(nullptr);
    // The renderer was built on the window, so it goes first.
    gl.renderer.reset();
    gl.window.reset();
  }
};
}  // namespace

OffscreenGl& OffscreenGl::get() {
  static OffscreenGl gl;
  // Remembers a failed attempt too, so a machine without GL tries only once.
  static bool tried = false;
  if (!tried) {
    tried = true;
    rf::WindowSettings s;
    s.size = {128, 128};
    s.hidden = true;
    s.vsync = false;
    gl.window = rf::Window::create(s);
    if (gl.window) gl.renderer = rf::makeGlRenderer(*gl.window);
    ::testing::AddGlobalTestEnvironment(new GlTeardown);
  }
  return gl;
}

}  // namespace rftest
