/*
 * The side volumes and the animation holder share one flag, inAnim. A volume claims it and picks
 * the hit by its side, and the clip's closing event releases it, so volumes on the same jelly take
 * turns.
 */
#include "hazards/jelly_hits.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

void JellyWobbleAnimZo::start() {
  if (!jellyAnim) jellyAnim = gameObject()->getComponent<rf::Animator>();
}

void JellyWobbleAnimZo::reflect(rf::TypeBuilder<JellyWobbleAnimZo>& t) {
  t.field("inAnim", &JellyWobbleAnimZo::inAnim)
      .field("jellyAnim", &JellyWobbleAnimZo::jellyAnim)
      .method("setTopHit", &JellyWobbleAnimZo::setTopHit)
      .method("setLeftAnim", &JellyWobbleAnimZo::setLeftAnim)
      .method("setRightHit", &JellyWobbleAnimZo::setRightHit)
      .method("freeInAnim", &JellyWobbleAnimZo::freeInAnim);
}

void TriggerJellyKy::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("ragdoll") || !jelly || jelly->inAnim) return;
  // Claimed before the hit is chosen, so a second limb entering any side finds the jelly busy.
  jelly->inAnim = true;
  switch (jellside) {
    case jellyside::TopSide: jelly->setTopHit(); break;
    case jellyside::leftSide: jelly->setLeftAnim(); break;
    case jellyside::rightSide: jelly->setRightHit(); break;
  }
}

void TriggerJellyKy::reflect(rf::TypeBuilder<TriggerJellyKy>& t) {
  t.field("jelly", &TriggerJellyKy::jelly).field("jellside", &TriggerJellyKy::jellside);
}
