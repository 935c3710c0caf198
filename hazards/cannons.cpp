/*
 * Aims and fires cannons, and links triggers to animations and blasts. A CannonZo turns toward its
 * target each frame, while a repeating raycast sets canFire and update() spends it on one shot.
 * The trigger classes only start an animation; the blast or item swap is a separate method that
 * has to be called afterwards. A cannonBall breaks one limb at most and is then removed after a
 * delay.
 */
#include "hazards/cannons.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "ragdoll/head_collision_break.h"

// ---- CannonZo

void CannonZo::reflect(rf::TypeBuilder<CannonZo>& t) {
  t.field("projectileTemplate", &CannonZo::projectileTemplate)
      .field("muzzle", &CannonZo::muzzle)
      .field("launchForce", &CannonZo::launchForce)
      .field("target", &CannonZo::target)
      .field("visibilityRange", &CannonZo::visibilityRange)
      .field("projectileGrowthDuration", &CannonZo::projectileGrowthDuration)
      .field("fireInterval", &CannonZo::fireInterval)
      .field("canFire", &CannonZo::canFire)
      .method("CheckVisibility", &CannonZo::CheckVisibility)
      .method("Fire", &CannonZo::Fire);
}

// The string matches the name registered in reflect(), so rename both together.
void CannonZo::start() { invokeRepeating("CheckVisibility", 0, kCheckSeconds); }

void CannonZo::CheckVisibility() { canFire = IsTargetVisible(); }

bool CannonZo::IsTargetVisible() const {
  if (!target) return false;
  const rf::vec3 from = transform().position();
  const rf::vec3 dir = rf::math::normalizeSafe(target->transform().position() - from);
  rf::RaycastHit hit;
  const uint32_t mask = rf::Physics::allLayers & ~(1u << rf::Physics::ignoreRaycastLayer);
  if (!rf::Physics::raycast(from, dir, hit, visibilityRange, mask)) return false;
  // The collider hit must be on the target object itself; one on a child of the target, or a prop
  // in between, leaves the cannon unarmed.
  return hit.collider && hit.collider->gameObject() == target.get();
}

void CannonZo::update() {
  if (target) {
    const rf::vec3 to = target->transform().position() - transform().position();
    const float a = std::atan2(to.y, to.x) * rf::kRad2Deg;
    // The -90 makes the local up axis point at the target: one straight to the right gives a = 0
    // and a roll of -90.
    transform().setRotation(rf::math::euler(0, 0, a) * rf::math::euler(0, 0, -90));
  }
  // Shots fall just after multiples of fireInterval: at interval 2, time 6.01 leaves 0.01 to
  // compare with the window. Clearing canFire prevents another shot until CheckVisibility() sets
  // it again. A zero interval gives NaN, which fails the comparison, so nothing fires.
  if (canFire && std::fmod(rf::Time::timeSinceLevelLoad(), double(fireInterval)) <= kFireWindow) {
    Fire();
    canFire = false;
  }
}

void CannonZo::Fire() {
  if (!projectileTemplate || !muzzle) return;
  const rf::Transform& m = muzzle->transform();
  rf::GameObject* shot = rf::instantiate(projectileTemplate.get(), m.position(), m.rotation());
  if (!shot) return;
  shot->setActive(true);  // a template kept hidden in the scene fires visible copies
  startRoutine(GrowProjectile(shot));
  if (auto* rb = shot->getComponent<rf::Rigidbody>()) rb->addForce(m.forward() * launchForce, rf::ForceMode::Force);
}

// Grows the shot from nothing to the scale it was created with. With a duration of 1 s and 0.02 s
// frames, k rises by 0.04 a frame and the loop ends after about 25 frames, or 0.5 s. A duration of
// 0 skips the loop and sets full size at once.
rf::Routine CannonZo::GrowProjectile(rf::GameObject* projectile) {
  rf::Ref<rf::GameObject> ref(projectile);
  const rf::vec3 start(0.0f);
  const rf::vec3 end = projectile->transform().localScale();
  float elapsed = 0;
  while (elapsed < projectileGrowthDuration) {
    if (!ref) co_return;
    const float k = rf::math::clamp01(elapsed / projectileGrowthDuration);
    ref->transform().setLocalScale(start + (end - start) * k);
    // Twice the frame time: the ball is full size by half the nominal duration.
    elapsed += 2 * rf::Time::deltaTime();
    co_await rf::nextFrame();
  }
  if (ref) ref->transform().setLocalScale(end);
}

// ---- CanonZo

void CanonZo::reflect(rf::TypeBuilder<CanonZo>& t) {
  t.field("anim", &CanonZo::anim)
      .field("bomb", &CanonZo::bomb)
      .method("explodeCanon", &CanonZo::explodeCanon)
      .method("exploded", &CanonZo::exploded);
}

void CanonZo::start() {
  anim = gameObject()->getComponent<rf::Animation>();
  // The member named bomb hides the class of that name here, hence the ::.
  bomb = gameObject()->getComponent<::bomb>();
}

void CanonZo::explodeCanon() {
  if (anim) anim->play();
}

void CanonZo::exploded() {
  if (bomb) bomb->blast();
}

// ---- TriggerCanonZo

void TriggerCanonZo::reflect(rf::TypeBuilder<TriggerCanonZo>& t) {
  t.field("canon", &TriggerCanonZo::canon).field("isEntered", &TriggerCanonZo::isEntered);
}

void TriggerCanonZo::start() { canon = gameObject()->getComponentInParent<CanonZo>(); }

// There is no tag test, and the latch is set even when no canon was found.
void TriggerCanonZo::onTriggerEnter(rf::Collider&) {
  if (isEntered) return;
  if (canon) canon->explodeCanon();
  isEntered = true;
}

// ---- TriggerDetonatorZo

void TriggerDetonatorZo::reflect(rf::TypeBuilder<TriggerDetonatorZo>& t) {
  t.field("iscalled", &TriggerDetonatorZo::iscalled)
      .field("animator", &TriggerDetonatorZo::animator)
      .field("turnOnItem", &TriggerDetonatorZo::turnOnItem)
      .field("turnOffItem", &TriggerDetonatorZo::turnOffItem)
      .field("bomb", &TriggerDetonatorZo::bomb)
      .method("detonate", &TriggerDetonatorZo::detonate)
      .method("detonaterCalled", &TriggerDetonatorZo::detonaterCalled)
      .method("explode", &TriggerDetonatorZo::explode);
}

void TriggerDetonatorZo::start() {
  animator = gameObject()->getComponent<rf::Animator>();
  bomb = gameObject()->getComponent<::bomb>();
}

void TriggerDetonatorZo::onTriggerEnter(rf::Collider& other) {
  // Other colliders are ignored without setting the latch, so a pusher can still trip it later.
  if (iscalled || !other.gameObject()->compareTag("pusher")) return;
  detonate();
  iscalled = true;
}

void TriggerDetonatorZo::detonate() {
  if (animator) animator->play("detonator");
}

void TriggerDetonatorZo::detonaterCalled() { explode(); }

void TriggerDetonatorZo::explode() {
  if (turnOffItem) turnOffItem->setActive(false);
  if (turnOnItem) turnOnItem->setActive(true);
  if (bomb) bomb->blast();
}

// ---- PushDownDetonatorZo

void PushDownDetonatorZo::reflect(rf::TypeBuilder<PushDownDetonatorZo>& t) {
  t.field("animator", &PushDownDetonatorZo::animator)
      .field("turnOnItem", &PushDownDetonatorZo::turnOnItem)
      .field("turnOffItem", &PushDownDetonatorZo::turnOffItem)
      .method("detonate", &PushDownDetonatorZo::detonate)
      .method("detonaterCalled", &PushDownDetonatorZo::detonaterCalled)
      .method("explode", &PushDownDetonatorZo::explode);
}

void PushDownDetonatorZo::start() { animator = gameObject()->getComponentInParent<rf::Animator>(); }

void PushDownDetonatorZo::detonate() {
  if (animator) animator->play("detonator");
}

void PushDownDetonatorZo::detonaterCalled() { explode(); }

// Only swaps the items; unlike TriggerDetonatorZo, this class holds no bomb.
void PushDownDetonatorZo::explode() {
  if (turnOffItem) turnOffItem->setActive(false);
  if (turnOnItem) turnOnItem->setActive(true);
}

// ---- cannonBall

void cannonBall::reflect(rf::TypeBuilder<cannonBall>& t) {
  t.field("forceMagnitude", &cannonBall::forceMagnitude)
      .field("lifeAfterHit", &cannonBall::lifeAfterHit)
      .field("lifetime", &cannonBall::lifetime)
      .field("isSpent", &cannonBall::isSpent);
}

// A lifetime of 0 or less sets no timer, so such a ball stays until it breaks a limb.
void cannonBall::start() {
  // The template itself (kept hidden in the scene) never starts; only fired copies do.
  if (lifetime > 0) rf::destroy(gameObject(), lifetime);
}

void cannonBall::onCollisionEnter(const rf::Collision& c) {
  // Hitting a wall, or a tagged part without headCollisionBreak, does not spend the ball.
  if (isSpent || !c.collider || !c.collider->compareTag("ragdoll")) return;
  auto* limb = c.collider->gameObject()->getComponent<headCollisionBreak>();
  if (!limb) return;
  // Set before the limb breaks, so contacts that arrive during the break or within lifeAfterHit do
  // nothing.
  isSpent = true;
  limb->explodeBy("cannonBall");
  if (c.rigidbody) {
    rf::vec3 along{0.0f};
    if (auto* own = gameObject()->getComponent<rf::Rigidbody>()) along = rf::math::normalizeSafe(own->velocity());
    // Scaling by mass gives light and heavy limbs the same acceleration: at forceMagnitude 100,
    // mass 2 gets a force of 200 and mass 1 gets 100. A ball without a body leaves the direction
    // at zero and adds no push.
    c.rigidbody->addForce(along * forceMagnitude * c.rigidbody->mass(), rf::ForceMode::Force);
  }
  rf::destroy(gameObject(), lifeAfterHit);
}
