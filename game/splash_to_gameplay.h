#pragma once
// SplashToGameplay: the splash scene's loader. On its first frame it shows the loading
// indicator, waits loadingDelay seconds (scaled time) and asks for the "Gameplay" scene
// asynchronously; the indicator goes away with the splash scene.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class SplashToGameplay : public rf::Behaviour {
 public:
  static constexpr const char* kGameplayScene = "Gameplay";

  rf::Ref<rf::GameObject> loading;
  float loadingDelay = 0;  // seconds

  void start() override;
  void LoadGameplay();
  rf::Routine LoadAsynchronously(std::string sceneName);

  static void reflect(rf::TypeBuilder<SplashToGameplay>& t);
};
