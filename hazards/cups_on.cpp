/*
 * Swaps a cup for its broken version; a repeated entry sets the same states again.
 */
#include "hazards/cups_on.h"

#include "engine/physics/collider.h"

void cupsOn::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("breaker")) return;
  if (normalCup) normalCup->setActive(false);
  if (brokenCup) brokenCup->setActive(true);
  transform().setParent(nullptr, true);
}
