/*
 * Switches its own object on or off; reflection exposes both methods by name for buttons to call.
 */
#include "game/active_switch.h"

#include "engine/core/game_object.h"

void ActiveSwitch::SetActive(bool active) { gameObject()->setActive(active); }
void ActiveSwitch::Toggle() { gameObject()->setActive(!gameObject()->activeSelf()); }

void ActiveSwitch::reflect(rf::TypeBuilder<ActiveSwitch>& t) {
  t.method("SetActive", &ActiveSwitch::SetActive).method("Toggle", &ActiveSwitch::Toggle);
}
