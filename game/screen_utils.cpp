/*
 * Two small helpers whose methods are exposed by name through reflection: one loads the active
 * scene again, the other enables a GameManager.
 */
#include "game/screen_utils.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/game_manager.h"

void ScreenReload::reloadscene() {
  auto& scenes = rf::Engine::current().scenes();
  // Without an active scene nothing is loaded.
  if (rf::Scene* s = scenes.activeScene()) scenes.loadScene(s->name());
}

void ScreenReload::reflect(rf::TypeBuilder<ScreenReload>& t) {
  t.method("reloadscene", &ScreenReload::reloadscene);
}

void EnableVu::EnableGM() {
  if (GM) GM->setEnabled(true);
}

void EnableVu::reflect(rf::TypeBuilder<EnableVu>& t) {
  t.field("GM", &EnableVu::GM).method("EnableGM", &EnableVu::EnableGM);
}
