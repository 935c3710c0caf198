#pragma once
// Shared set-up of the hazard tests: the break fixture's engine and game-state object,
// plus bare "limbs" - a small box body tagged "ragdoll" with a head-break component and
// no gravity - so a push shows as the limb's velocity after one physics step, and a
// break as the component's spent flag.
#include <string>

#include "engine/core/time.h"
#include "engine/physics/collision.h"
#include "game/register_types.h"
#include "ragdoll/break_fixture.h"

namespace hazard_test {

struct Limb {
  rf::GameObject* go = nullptr;
  rf::Rigidbody* rb = nullptr;
  rf::Collider* col = nullptr;
  headCollisionBreak* hb = nullptr;  // null for a limb without one

  bool broken() const { return hb && hb->hasHitGround; }
  rf::vec3 velocity() const { return rb->velocity(); }
};

class HazardTest : public ragdoll_test::BreakTest {
 protected:
  HazardTest() { game::registerTypes(); }  // delayed calls and animation events go by name

  // A figure record every limb may hang under, so a break can win the level.
  rf::GameObject* makeRecord(int numberofRagdoll = 1) {
    auto* g = rf::GameObject::create("record");
    auto* ref = g->addComponent<RagdollRef>();
    ref->numberofRagdoll = numberofRagdoll;
    return g;
  }

  Limb makeLimb(rf::vec3 at, const char* tag = "ragdoll", bool withBreak = true, rf::GameObject* record = nullptr,
                float mass = 2) {
    Limb l;
    l.go = rf::GameObject::create("limb", record ? &record->transform() : nullptr);
    l.go->setTag(tag);
    l.go->transform().setPosition(at);
    auto* box = l.go->addComponent<rf::BoxCollider>();
    box->setSize({0.2f, 0.2f, 0.2f});
    l.col = box;
    l.rb = l.go->addComponent<rf::Rigidbody>();
    l.rb->setUseGravity(false);
    l.rb->setMass(mass);
    if (withBreak) l.hb = l.go->addComponent<headCollisionBreak>();
    return l;
  }

  // What a contact with the limb hands to the hazard's callback.
  static rf::Collision touchBy(const Limb& l) {
    rf::Collision c;
    c.collider = l.col;
    c.rigidbody = l.rb;
    c.gameObject = l.go;
    return c;
  }
  static rf::Collision touchBy(rf::GameObject* other) {
    rf::Collision c;
    c.collider = other->getComponent<rf::Collider>();
    c.rigidbody = other->getComponent<rf::Rigidbody>();
    c.gameObject = other;
    return c;
  }

  // Runs a frame (its updates may add forces), then frames until a physics step has
  // applied them: the physics step of a frame comes before its updates, and 1/60 s
  // frames hold at most one 0.02 s step.
  void stepOnce() {
    engine.frame();
    const double before = engine.time().fixedTime;
    while (engine.time().fixedTime == before) engine.frame();
  }

  void runSeconds(float s) { engine.runFrames(static_cast<int>(s * 60 + 0.5f)); }
};

}  // namespace hazard_test
