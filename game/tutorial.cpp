#include "game/tutorial.h"

#include "engine/anim/animator.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/game_manager.h"

int TutorialController::Tutorial_state() const { return rf::Prefs::getInt(tutorialKey, 0); }

void TutorialController::start() {
  if (Tutorial_state() == 1) hideTutorial();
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
      .method("complete_Tutorial", &TutorialController::complete_Tutorial);
}

void tutorialcheck::update() {
  if (!hand) return;
  GameManager* gm = GameManager::instance.get();
  const bool rateUsShown = gm && gm->rateUs && gm->rateUs->activeInHierarchy();
  hand->setActive(!rateUsShown);
}

void tutorialcheck::reflect(rf::TypeBuilder<tutorialcheck>& t) { t.field("hand", &tutorialcheck::hand); }

void tutorialimageAnim::start() {
  if (auto* image = gameObject()->getComponent<rf::UiImage>()) image->setAlpha(0.5f);
}

void tutorialimageAnim::btnfunc() {
  if (Imagee) Imagee->setActive(true);
  if (img) img->setTrigger("out");
  if (buttton) buttton->interactable = false;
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
