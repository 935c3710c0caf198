/*
 * Turns the enabled canvases into one flat list of graphics and uses that list both to draw and to
 * find what the pointer hits. A depth-first walk adds each object's graphics before its
 * children's, so drawing reads the list forwards and hit tests read it backwards. The list is a
 * member that is refilled in place, so pointers into it hold only until the next layout. Input
 * handling remembers the pressed and hovered buttons from frame to frame and runs a click as its
 * last step.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/insertion_sort.h"
#include "engine/core/profile.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace rf {

UiSystem::UiSystem() {
  canvases_.reserve(8);
  elements_.reserve(128);
}

void UiSystem::addCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::removeCanvas(Canvas* canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

// Drops both buttons, so a press begun in the old scene cannot end as a click in the next.
void UiSystem::sceneUnloading() {
  pressed_.reset();
  hovered_.reset();
}

void UiSystem::visit(GameObject* g, const UiLayout& parent, float alpha, bool blocks, bool isRoot) {
  if (!g->activeSelf()) return;
  UiLayout l;
  const Canvas* canvas = g->getComponent<Canvas>();
  // The root and any enabled nested canvas compute their own layout instead of taking the
  // parent's; if that fails, the whole subtree is left out.
  if (isRoot || (canvas && canvas->isActiveAndEnabled())) {
    if (!computeUiLayout(*g, l)) return;
  } else if (const RectTransform* rt = g->getComponent<RectTransform>()) {
    rt->layoutIn(parent, l);
  } else {
    // Without a RectTransform the object is transparent to layout: its children are placed as if
    // they sat directly in its parent.
    l = parent;
  }
  if (const CanvasGroup* group = g->getComponent<CanvasGroup>(); group && group->enabled()) {
    // Nested groups multiply, so 0.5 inside 0.5 draws at 0.25, and an inner group cannot turn
    // blocking back on once an outer one has turned it off.
    alpha *= math::clamp01(group->alpha);
    blocks = blocks && group->blocksRaycasts;
  }
  const Rect rect = l.screenRect();
  const vec2 ppu = glm::abs(l.mapping.scale);
  for (const auto& c : g->components()) {
    auto* graphic = dynamic_cast<Graphic*>(c.get());
    if (!graphic || !graphic->isActiveAndEnabled() || graphic->destroyPending()) continue;
    elements_.push_back(Element{graphic, g, rect, ppu, alpha, blocks});
  }
  for (Transform* child : g->transform().children()) visit(child->gameObject(), l, alpha, blocks, false);
}

const std::vector<UiSystem::Element>& UiSystem::layout() {
  elements_.clear();
  // Draw order: sortingOrder, then the order the canvases were enabled (stable sort).
  insertionSort(canvases_,
                [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* canvas : canvases_) {
    if (!canvas->isActiveAndEnabled()) continue;
    // A canvas inside another is drawn as part of the outer one.
    bool nested = false;
    // Only an active, enabled ancestor counts, so a canvas under a disabled one is still laid out
    // as a root of its own.
    for (const Transform* t = canvas->transform().parent(); t && !nested; t = t->parent())
      if (const Canvas* c = t->gameObject()->getComponent<Canvas>(); c && c->isActiveAndEnabled())
        nested = true;
    if (nested) continue;
    visit(canvas->gameObject(), UiLayout{}, 1.0f, true, true);
  }
  return elements_;
}

const UiSystem::Element* UiSystem::topHit(vec2 p) {
  layout();
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->graphic->raycastTarget && it->blocksRaycasts && it->rect.contains(p)) return &*it;
  return nullptr;
}

void UiSystem::raycastAll(vec2 p, std::vector<GameObject*>& out) {
  out.clear();
  layout();
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->blocksRaycasts || !it->rect.contains(p)) continue;
    if (std::find(out.begin(), out.end(), it->object) == out.end()) out.push_back(it->object);
  }
}

bool UiSystem::isOverUi(vec2 p) { return topHit(p) != nullptr; }

Button* UiSystem::buttonAt(vec2 p) {
  const Element* hit = topHit(p);
  if (!hit) return nullptr;
  // The click goes to the nearest enabled button at or above the hit object.
  for (const Transform* t = &hit->object->transform(); t; t = t->parent()) {
    GameObject* g = t->gameObject();
    if (Button* b = g->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    // Checked after the object's own button, so a button on the canvas object still counts but
    // none above it does.
    if (g->getComponent<Canvas>()) break;
  }
  return nullptr;
}

void UiSystem::beginFrame() {
  PROFILE_SCOPE("ui input");
  const InputState& in = Input::state();
  const vec2 p = in.pointerPosition();
  Button* over = buttonAt(p);

  // Handled before the release, so a press and release within one frame still click. A press on
  // empty space stores null.
  if (in.buttonDown(0)) pressed_ = over;
  Button* clicked = nullptr;
  if (in.buttonUp(0)) {
    Button* b = pressed_.get();
    // Pressing A, sliding to B and releasing there clicks neither.
    if (b && b == over && b->isInteractable()) clicked = b;
    pressed_.reset();
  }

  // Visual state: highlighted under the pointer, pressed while held on it.
  if (Button* old = hovered_.get(); old && old != over) old->setPointerState(false, false);
  if (Button* old = pressed_.get(); old && old != over) old->setPointerState(false, false);
  if (over) over->setPointerState(true, in.buttonHeld(0) && pressed_.get() == over);
  hovered_ = over;

  // The handler may destroy buttons or change scenes, so nothing here touches a button after it.
  if (clicked) clicked->click();
}

void UiSystem::render() {
  if (Renderer::current().isNull()) return;
  PROFILE_SCOPE("ui draw");
  layout();
  for (const Element& e : elements_) {
    UiDrawArgs args;
    args.rect = e.rect;
    args.pixelsPerUnit = e.pixelsPerUnit;
    args.alpha = e.alpha;
    if (auto* img = dynamic_cast<UiImage*>(e.graphic)) {
      // A button tints its target graphic, which sits on it or below it.
      for (const Transform* t = &e.object->transform(); t; t = t->parent()) {
        const Button* b = t->gameObject()->getComponent<Button>();
        if (b && b->graphic() == img) {
          args.tint = b->stateColor();
          break;
        }
        if (t->gameObject()->getComponent<Canvas>()) break;
      }
    }
    e.graphic->draw(args);
  }
}

}  // namespace rf
