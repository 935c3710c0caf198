/*
 * Flips the shop panel held by the GameManager and keeps its own object alive across scene loads.
 */
#include "game/shop_manager.h"

#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "game/game_manager.h"

bool ShopManager::IsPointerOverUIObject() { return rf::EventSystem::isPointerOverGameObject(); }

void ShopManager::start() { rf::dontDestroyOnLoad(gameObject()); }

void ShopManager::ShopEnableDisable() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->shopPanel) return;
  // Tests activeInHierarchy(), so a panel under an inactive parent counts as hidden and is
  // switched on.
  gm->shopPanel->setActive(!gm->shopPanel->activeInHierarchy());
}

void ShopManager::reflect(rf::TypeBuilder<ShopManager>& t) {
  t.method("ShopEnableDisable", &ShopManager::ShopEnableDisable);
}
