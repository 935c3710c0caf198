/*
 * Connects contact and trigger events to cutting and to animator triggers. A saw's contact passes
 * the switch and tag test in onCollisionEnter before sawing breaks the limb and pushes it. The
 * bear trap cuts nothing itself but flips isActive on the saws below it. The stapler carries its
 * state from the contact to the delayed closeAnim in closeonce and col.
 */
#include "hazards/saws.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "ragdoll/head_collision_break.h"

// ---- saw

void saw::reflect(rf::TypeBuilder<saw>& t) {
  t.field("forceMagnitude", &saw::forceMagnitude)
      .field("isexploded", &saw::isexploded)
      .field("isActive", &saw::isActive);
}

void saw::onCollisionEnter(const rf::Collision& c) {
  if (!c.gameObject || !c.gameObject->compareTag("ragdoll") || !isActive) return;
  sawing(c);
}

void saw::sawing(const rf::Collision& c) {
  // The caller tested the contact's object; the struck collider must carry the tag too, as the
  // limb component is looked up on its own object.
  if (isexploded || !c.collider || !c.collider->compareTag("ragdoll")) return;
  auto* limb = c.collider->gameObject()->getComponent<headCollisionBreak>();
  if (!limb) return;
  limb->explodeBy("saw");
  // Read after explodeBy, so the push goes to the body the collider is attached to once the limb
  // has been broken.
  if (rf::Rigidbody* rb = c.collider->attachedRigidbody()) {
    const rf::vec3 away = rf::math::normalizeSafe(c.collider->transform().position() - transform().position());
    // Scaling by mass gives light and heavy limbs the same acceleration: at 100, a 2 kg limb gets
    // a force of 200 and a 5 kg limb 500.
    rb->addForce(away * forceMagnitude * rb->mass(), rf::ForceMode::Force);
  }
}

// ---- bladeonsound

void bladeonsound::start() {
  if (sounds) sounds->setActive(true);
}

// ---- TrapBearZo

void TrapBearZo::reflect(rf::TypeBuilder<TrapBearZo>& t) {
  t.field("anim", &TrapBearZo::anim)
      .method("setActive", &TrapBearZo::setActive)
      .method("activateClaw", &TrapBearZo::activateClaw);
}

void TrapBearZo::start() {
  anim = gameObject()->getComponent<rf::Animator>();
  // saw::isActive defaults to true, so without this the claws would cut before the trap is sprung.
  setActive(false);
}

void TrapBearZo::setActive(bool v) {
  for (saw* s : gameObject()->getComponentsInChildren<saw>()) s->isActive = v;
}

void TrapBearZo::activateClaw() {
  if (anim) anim->setTrigger("Close");
  setActive(true);
}

void TrapBearZo::onTriggerEnter(rf::Collider& other) {
  if (other.compareTag("ragdoll")) activateClaw();
}

// ---- stapler

void stapler::reflect(rf::TypeBuilder<stapler>& t) {
  t.field("anim", &stapler::anim)
      .field("closeonce", &stapler::closeonce)
      .field("secStone", &stapler::secStone)
      .field("col", &stapler::col)
      .method("closeAnim", &stapler::closeAnim);
}

void stapler::onCollisionEnter(const rf::Collision& c) {
  // closeonce also guards col: a second breaker accepted before closeAnim runs would replace the
  // first, which would then never be moved.
  if (closeonce || !c.gameObject || !c.gameObject->compareTag("breaker")) return;
  col = c.gameObject;
  if (anim) anim->setTrigger("close");
  closeonce = true;
  invoke("closeAnim", kOpenDelay);
}

void stapler::closeAnim() {
  if (anim) anim->setTrigger("open");
  closeonce = false;
  if (col && secStone) col->transform().setPosition(secStone->transform().position());
}

// ---- hammerhiton

void hammerhiton::onCollisionEnter(const rf::Collision& c) {
  if (!c.gameObject || !c.gameObject->compareTag("hammar")) return;
  if (auto* a = c.gameObject->getComponent<rf::Animator>()) a->setEnabled(true);
  if (glove)
    if (auto* a = glove->getComponent<rf::Animator>()) a->setEnabled(true);
}
