#pragma once
// A portrait screen with one canvas (1080 × 1920 reference on 540 × 960: half scale),
// an input system to feed clicks, and a renderer that records the overlay.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace rf::testing {

// Keeps the overlay of the last frame, so tests can look at what would be drawn.
class RecordingRenderer : public Renderer {
 public:
  bool isNull() const override { return false; }
  glm::ivec2 framebufferSize() const override { return {540, 960}; }
  void render(const RenderFrame&) override {}
  std::vector<OverlayCommand> take() {
    std::vector<OverlayCommand> q = overlayQueue();
    clearOverlayQueue();
    return q;
  }
};

// A behaviour whose methods buttons call.
struct ClickReceiver : Behaviour {
  int clicks = 0;
  int level = -1;
  void onPressed() { ++clicks; }
  void setLevel(int l) { level = l; }
  static void reflect(TypeBuilder<ClickReceiver>& t) {
    t.method("onPressed", &ClickReceiver::onPressed).method("setLevel", &ClickReceiver::setLevel);
  }
};

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiTypes();
    registerType<ClickReceiver>("UiTestClickReceiver");
    Screen::setSize(540, 960);
    engine = std::make_unique<Engine>();
    input = &engine->system<InputSystem>();
    canvasObject = GameObject::create("Canvas");
    canvas = canvasObject->addComponent<Canvas>();
    receiver = GameObject::create("Receiver")->addComponent<ClickReceiver>();
  }
  void TearDown() override {
    engine.reset();
    Renderer::setCurrent(nullptr);
  }

  // An element under `parent` (the canvas by default), anchored at the centre.
  GameObject* element(const std::string& name, vec2 anchoredPos, vec2 size, GameObject* parent = nullptr) {
    GameObject* g = GameObject::create(name, &(parent ? parent : canvasObject)->transform());
    auto* rt = g->addComponent<RectTransform>();
    rt->anchoredPosition = anchoredPos;
    rt->sizeDelta = size;
    return g;
  }
  // A 400 × 200 (canvas units) button at the canvas centre: pixels (170..370, 430..530).
  Button* makeButton(GameObject* parent = nullptr, const std::string& method = "onPressed") {
    GameObject* g = element("Button", {0, 0}, {400, 200}, parent);
    g->addComponent<UiImage>();
    auto* b = g->addComponent<Button>();
    b->addBinding(receiver->gameObject(), method);
    return b;
  }
  void tap(vec2 down, vec2 up) {
    input->queuePointerDown(down);
    engine->frame();
    input->queuePointerMove(up);
    input->queuePointerUp(up);
    engine->frame();
  }

  std::unique_ptr<Engine> engine;
  InputSystem* input = nullptr;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  ClickReceiver* receiver = nullptr;
};

}  // namespace rf::testing
