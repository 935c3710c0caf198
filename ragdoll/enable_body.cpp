/*
 * Makes this object's own body dynamic when an object tagged "ragdoll" strikes it; contacts
 * without a transform are ignored.
 */
#include "ragdoll/enable_body.h"

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

void Enable_Body::onCollisionEnter(const rf::Collision& c) {
  rf::Transform* other = c.transform();
  if (!other || !other->gameObject()->compareTag("ragdoll")) return;
  if (auto* rb = gameObject()->getComponent<rf::Rigidbody>()) rb->setIsKinematic(false);
}
