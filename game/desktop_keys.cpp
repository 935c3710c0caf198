#include "game/desktop_keys.h"

#include "engine/input/input.h"
#include "game/game_manager.h"

void DesktopKeys::update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (rf::Input::getKeyDown(rf::Key::Escape) && gm->settingsWindow) {
    const bool open = !gm->settingsWindow->activeSelf();
    gm->settingsWindow->setActive(open);
    open ? gm->settingsOn() : gm->settingsOff();
  }
  if (gm->isWin) return;
  if (rf::Input::getKeyDown(rf::Key::R))
    gm->reloadLevel();
  else if (nextLevelKey && rf::Input::getKeyDown(rf::Key::N))
    gm->advanceLevel();
}

void DesktopKeys::reflect(rf::TypeBuilder<DesktopKeys>& t) {
  t.field("nextLevelKey", &DesktopKeys::nextLevelKey);
}
