#pragma once
// Test menus: a main/selection menu and an in-game panel set (pause, game over,
// success) for trying interface flows by hand.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class AdsTest_Zo : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> MainMenuPannel;
  rf::Ref<rf::GameObject> selectionPannel;

  void BtnMainMenu();
  void BtnSelection();
  void BtnGamePlay();  // loads the scene named "GamePlay"

  static void reflect(rf::TypeBuilder<AdsTest_Zo>& t);
};

// The two in-game test menus share their whole behaviour.
template <class Self>
class GamePlayTestPanels : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> pasuePannel;
  rf::Ref<rf::GameObject> gameOverPannel;
  rf::Ref<rf::GameObject> gameSuccessPannel;
  rf::Ref<rf::GameObject> gameOn;

  void btnPause() { show(pasuePannel); }
  void btnGameOver() { show(gameOverPannel); }
  void btnGameSuccess() { show(gameSuccessPannel); }
  void btnBack() {
    hidePanels();
    set(gameOn, true);
  }
  void btnBackMainMenu();  // hides the panels, then loads build index 1

  static void reflect(rf::TypeBuilder<Self>& t) {
    t.field("pasuePannel", &GamePlayTestPanels::pasuePannel)
        .field("gameOverPannel", &GamePlayTestPanels::gameOverPannel)
        .field("gameSuccessPannel", &GamePlayTestPanels::gameSuccessPannel)
        .field("gameOn", &GamePlayTestPanels::gameOn)
        .method("btnPause", &GamePlayTestPanels::btnPause)
        .method("btnGameOver", &GamePlayTestPanels::btnGameOver)
        .method("btnGameSuccess", &GamePlayTestPanels::btnGameSuccess)
        .method("btnBack", &GamePlayTestPanels::btnBack)
        .method("btnBackMainMenu", &GamePlayTestPanels::btnBackMainMenu);
  }

 protected:
  static void set(const rf::Ref<rf::GameObject>& o, bool v) {
    if (o) o->setActive(v);
  }
  void show(const rf::Ref<rf::GameObject>& panel) {
    set(panel, true);
    set(gameOn, false);
  }
  void hidePanels() {
    set(gameOverPannel, false);
    set(gameSuccessPannel, false);
    set(pasuePannel, false);
  }
};

class GamePlayTest_Vu : public GamePlayTestPanels<GamePlayTest_Vu> {};
class GamePlayTest_Zo : public GamePlayTestPanels<GamePlayTest_Zo> {};
