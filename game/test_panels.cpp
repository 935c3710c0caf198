/*
 * Switches test menu panels and loads scenes, by name from the main menu and by build index from
 * the in-game one.
 */
#include "game/test_panels.h"

#include "engine/core/engine.h"

namespace {
// An unassigned panel is skipped.
void set(const rf::Ref<rf::GameObject>& o, bool v) {
  if (o) o->setActive(v);
}
}  // namespace

void AdsTest_Zo::BtnMainMenu() {
  set(MainMenuPannel, true);
  set(selectionPannel, false);
}

void AdsTest_Zo::BtnSelection() {
  set(MainMenuPannel, false);
  set(selectionPannel, true);
}

void AdsTest_Zo::BtnGamePlay() { rf::Engine::current().scenes().loadScene("GamePlay"); }

void AdsTest_Zo::reflect(rf::TypeBuilder<AdsTest_Zo>& t) {
  t.field("MainMenuPannel", &AdsTest_Zo::MainMenuPannel)
      .field("selectionPannel", &AdsTest_Zo::selectionPannel)
      .method("BtnMainMenu", &AdsTest_Zo::BtnMainMenu)
      .method("BtnSelection", &AdsTest_Zo::BtnSelection)
      .method("BtnGamePlay", &AdsTest_Zo::BtnGamePlay);
}

template <class Self>
void GamePlayTestPanels<Self>::btnBackMainMenu() {
  hidePanels();
  rf::Engine::current().scenes().loadScene(1);
}

// btnBackMainMenu() is defined here and not in the header, so each menu class needs its own
// instantiation line or it fails to link.
template class GamePlayTestPanels<GamePlayTest_Vu>;
template class GamePlayTestPanels<GamePlayTest_Zo>;
