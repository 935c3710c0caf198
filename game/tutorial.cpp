/*
 * Drives the tutorial hints, as four behaviours that share no state with one another.
 * TutorialController reads its stored flag once at start and then watches for a press.
 * tutorialcheck and tutorialHandDrag work out their result anew each frame, while
 * tutorialimageAnim runs from a press through two timed calls.
 */
#include "game/tutorial.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/shop_manager.h"

int TutorialController::Tutorial_state() const { return rf::Prefs::getInt(tutorialKey, 0); }

void TutorialController::start() {
  if (Tutorial_state() == 1) hideTutorial();
}

void TutorialController::update() {
  if (!hideOnTouch || !rf::Input::getMouseButtonDown(0) || ShopManager::IsPointerOverUIObject()) return;
  rf::Transform* parent = transform().parent();
  rf::GameObject* tutorial = parent ? parent->gameObject() : gameObject();
  GameManager* gm = GameManager::instance.get();
  // The level drops its reference only when it points at this same tutorial, so a different one
  // stays registered.
  if (gm && gm->levelManager && gm->levelManager->tutorial.get() == tutorial) gm->levelManager->tutorial = nullptr;
  complete_Tutorial();
}

void TutorialController::complete_Tutorial() { hideTutorial(); }

void TutorialController::hideTutorial() {
  // The controller sits on a child of the tutorial; a controller placed at the root
  // hides its own object rather than nothing.
  rf::Transform* parent = transform().parent();
  (parent ? parent->gameObject() : gameObject())->setActive(false);
}

void TutorialController::reflect(rf::TypeBuilder<TutorialController>& t) {
  t.field("tutorialKey", &TutorialController::tutorialKey)
      .field("hideOnTouch", &TutorialController::hideOnTouch)
      .method("complete_Tutorial", &TutorialController::complete_Tutorial);
}

void tutorialcheck::update() {
  if (!hand) return;
  GameManager* gm = GameManager::instance.get();
  const bool rateUsShown = gm && gm->rateUs && gm->rateUs->activeInHierarchy();
  hand->setActive(!rateUsShown);
}

void tutorialcheck::reflect(rf::TypeBuilder<tutorialcheck>& t) { t.field("hand", &tutorialcheck::hand); }

tutorialHandDrag::Pose tutorialHandDrag::poseAt(float u, float lift) {
  auto ease = [](float x) { return x * x * (3 - 2 * x); };
  auto span = [](float u, float a, float b) { return std::clamp((u - a) / (b - a), 0.0f, 1.0f); };
  if (u < 0.15f) return {0, 1 - 0.15f * span(u, 0, 0.15f), 1};         // press
  if (u < 0.55f) return {lift * ease(span(u, 0.15f, 0.55f)), 0.85f, 1};  // lift it up
  if (u < 0.65f) return {lift * (1 - span(u, 0.55f, 0.65f)), 0.85f, 1};  // slam it down
  if (u < 0.75f) return {0, 0.85f + 0.15f * span(u, 0.65f, 0.75f), 1};  // let go
  // span() stops at 1, so from u = 0.95 the finger stays invisible until the period wraps.
  return {0, 1, 1 - span(u, 0.75f, 0.95f)};                            // fade, then again
}

void tutorialHandDrag::update() {
  auto* rect = gameObject()->getComponent<rf::RectTransform>();
  rf::Camera* cam = rf::Camera::main();
  // Written as !(period > 0) to reject NaN too; a zero period would make fmod return NaN.
  if (!rect || !cam || !target || !(period > 0)) return;
  // The remainder carries over: 2.5 s plus a 0.2 s frame in a 2.6 s period gives 0.1 s.
  time = std::fmod(time + rf::Time::deltaTime(), period);
  const Pose p = poseAt(time / period, lift);
  // The lift is added in world space before projection, so its length on screen follows the
  // camera.
  const rf::vec3 px = cam->worldToScreenPoint(target->transform().position() + rf::vec3(0, p.up, 0));
  rect->setPosition(rf::vec2(px.x, px.y));
  transform().setLocalScale(rf::vec3(p.scale, p.scale, 1));
  if (auto* image = gameObject()->getComponent<rf::UiImage>()) image->setAlpha(p.alpha);
}

void tutorialHandDrag::reflect(rf::TypeBuilder<tutorialHandDrag>& t) {
  t.field("target", &tutorialHandDrag::target)
      .field("lift", &tutorialHandDrag::lift)
      .field("period", &tutorialHandDrag::period)
      .field("time", &tutorialHandDrag::time);
}

void tutorialimageAnim::start() {
  if (auto* image = gameObject()->getComponent<rf::UiImage>()) image->setAlpha(0.5f);
}

void tutorialimageAnim::btnfunc() {
  if (Imagee) Imagee->setActive(true);
  if (img) img->setTrigger("out");
  if (buttton) buttton->interactable = false;
  // The overlay goes after 2.5 s and the button unlocks 1 s later. The strings match the names
  // registered in reflect(), so rename both together.
  invoke("delay", kOverlaySeconds);
  invoke("secDelay", kLockSeconds);
}

void tutorialimageAnim::delay() {
  if (img) img->setTrigger("In");
  if (Imagee) Imagee->setActive(false);
}

void tutorialimageAnim::secDelay() {
  if (buttton) buttton->interactable = true;
}

void tutorialimageAnim::reflect(rf::TypeBuilder<tutorialimageAnim>& t) {
  t.field("img", &tutorialimageAnim::img)
      .field("buttton", &tutorialimageAnim::buttton)
      .field("Imagee", &tutorialimageAnim::Imagee)
      .method("btnfunc", &tutorialimageAnim::btnfunc)
      .method("delay", &tutorialimageAnim::delay)
      .method("secDelay", &tutorialimageAnim::secDelay);
}
