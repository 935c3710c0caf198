#pragma once
// ScreenReload reloads the active scene; EnableVu enables a game-state component that
// was placed disabled (its level load waits for that).
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class GameManager;

class ScreenReload : public rf::Behaviour {
 public:
  void reloadscene();
  static void reflect(rf::TypeBuilder<ScreenReload>& t);
};

class EnableVu : public rf::Behaviour {
 public:
  rf::Ref<GameManager> GM;
  void EnableGM();
  static void reflect(rf::TypeBuilder<EnableVu>& t);
};
