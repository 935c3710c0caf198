#include "hazards/bridge_break.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

void bridgechild::childBreak() {
  for (auto& plank : bridge) {
    if (!plank) continue;
    if (auto* rb = plank->getComponent<rf::Rigidbody>(); rb && rb->isKinematic()) {
      rb->setIsKinematic(false);
      rb->wakeUp();
    }
  }
}

void bridgeBreak::onCollisionEnter(const rf::Collision& c) {
  // The plank is the body's object; a plank's collider may also sit on a child of it.
  rf::GameObject* plank = c.gameObject;
  if (!plank || !plank->compareTag("bridgeChild"))
    plank = c.collider ? c.collider->gameObject() : nullptr;
  if (!plank || !plank->compareTag("bridgeChild")) return;
  if (auto* b = plank->getComponentInParent<bridgechild>()) b->childBreak();
}
