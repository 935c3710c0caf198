#pragma once
// Shared set-up for render tests: an engine with one empty scene, and (lazily) one
// small offscreen GL window + renderer for the whole test binary.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace rftest {

struct EngineScene : ::testing::Test {
  EngineScene() {
    engine.scenes().addScene("render-test", [](rf::Scene&, std::string&) { return true; });
    engine.scenes().loadNow("render-test");
  }
  rf::GameObject* make(const char* name, rf::vec3 position = rf::vec3(0)) {
    auto* g = rf::GameObject::create(name);
    g->transform().setPosition(position);
    return g;
  }
  rf::Engine engine;
};

// The offscreen GL renderer (128 x 128), or null when this machine has no GL; made
// current for the lifetime of a GlScope.
struct OffscreenGl {
  std::unique_ptr<rf::Window> window;
  std::unique_ptr<rf::Renderer> renderer;
  static OffscreenGl& get();
};

class GlScope {
 public:
  GlScope() : gl_(OffscreenGl::get()) {
    if (gl_.renderer) {
      rf::Renderer::setCurrent(gl_.renderer.get());
      glm::ivec2 fb = gl_.renderer->framebufferSize();
      rf::Screen::setSize(fb.x, fb.y);
    }
  }
  ~GlScope() { rf::Renderer::setCurrent(nullptr); }
  rf::Renderer* renderer() const { return gl_.renderer.get(); }

 private:
  OffscreenGl& gl_;
};

}  // namespace rftest
