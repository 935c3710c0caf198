/*
 * Polls the keyboard once per update and passes each key to the debug view, the simulated network,
 * a panel or the game manager. The early returns split the keys into those that need a running,
 * unwon level and those that do not.
 */
#include "game/desktop_keys.h"

#include "engine/platform/reachability.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/debug_draw.h"
#include "game/game_manager.h"

void DesktopKeys::update() {
  if (rf::Input::getKeyDown(rf::Key::F3)) rf::debug::setEnabled(!rf::debug::enabled());
  if (rf::Input::getKeyDown(rf::Key::O)) rf::DesktopReachability::toggleSimulatedOutage();
  if (rewardPanel && rf::Input::getKeyDown(rf::Key::A)) rewardPanel->setActive(!rewardPanel->activeSelf());
  GameManager* gm = GameManager::instance.get();
  // The keys above work without a game manager; those below need one.
  if (!gm) return;
  if (gm->isWin) return;
  if (rf::Input::getKeyDown(rf::Key::Escape) && gm->shopPanel && gm->shopPanel->activeInHierarchy()) {
    gm->shopPanel->setActive(false);  // Esc backs out of the shop; settings never open under it
  } else if (rf::Input::getKeyDown(rf::Key::Escape) && gm->settingsWindow) {
    const bool open = !gm->settingsWindow->activeSelf();
    gm->settingsWindow->setActive(open);
    // The window is switched here, while these calls only hide or show the tutorial.
    open ? gm->settingsOn() : gm->settingsOff();
  }
  if (rf::Input::getKeyDown(rf::Key::R))
    gm->reloadLevel();
  else if (nextLevelKey && rf::Input::getKeyDown(rf::Key::N))
    gm->advanceLevel();
}

void DesktopKeys::reflect(rf::TypeBuilder<DesktopKeys>& t) {
  t.field("nextLevelKey", &DesktopKeys::nextLevelKey).field("rewardPanel", &DesktopKeys::rewardPanel);
}
