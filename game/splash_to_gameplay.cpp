/*
 * Runs the splash delay and the scene request as one routine.
 */
#include "game/splash_to_gameplay.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"

void SplashToGameplay::start() { LoadGameplay(); }

void SplashToGameplay::LoadGameplay() { startRoutine(LoadAsynchronously(kGameplayScene)); }

// The name is taken by value, so the routine still owns it after the wait.
rf::Routine SplashToGameplay::LoadAsynchronously(std::string sceneName) {
  // Comes before the wait, which uses scaled time and would never end at a scale of 0.
  rf::Time::setTimeScale(1);
  if (loading) loading->setActive(true);
  co_await rf::waitSeconds(loadingDelay);
  rf::Engine::current().scenes().loadSceneAsync(sceneName);
}

void SplashToGameplay::reflect(rf::TypeBuilder<SplashToGameplay>& t) {
  t.field("loading", &SplashToGameplay::loading)
      .field("loadingDelay", &SplashToGameplay::loadingDelay)
      .method("LoadGameplay", &SplashToGameplay::LoadGameplay);
}
