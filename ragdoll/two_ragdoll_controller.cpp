#include "ragdoll/two_ragdoll_controller.h"

#include "game/game_manager.h"

void twoRagdollController::update() {
  // A missing record counts as "not broken": the level simply cannot be won that way.
  if (callOnlyOne || !ragdollref1 || !ragdollref2) return;
  if (!ragdollref1->isbreakerOnly || !ragdollref2->isbreakerOnly) return;
  // Latch only when the win really went out, so a level whose game-state object is
  // not there yet still wins once it is.
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->Win();
  callOnlyOne = true;
}
