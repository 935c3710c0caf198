/*
 * Queries the sphere around the magnet and pulls each tagged limb it finds, more weakly with
 * distance.
 */
#include "hazards/magnet_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

void MagneticControllerZo::ApplyMagnetForce() {
  const rf::vec3 centre = transform().position();
  rf::Physics::overlapSphere(centre, magnetRadius, hits_);
  const float dt = rf::Time::deltaTime();
  for (rf::Collider* c : hits_) {
    rf::GameObject* g = c->gameObject();
    if (!g->compareTag("ragdoll")) continue;
    auto* rb = g->getComponent<rf::Rigidbody>();
    if (!rb) continue;
    const rf::vec3 v = centre - g->transform().position();
    const float d = glm::length(v);
    // Keeps the two divisions by d below away from zero.
    if (d <= 0.001f) continue;
    // With magnetF 10, d 2 and dt 0.02 the force is 5 x 0.02 x 1000 = 100.
    rb->addForce(v / d * (magnetF / d) * dt * 1000.0f, rf::ForceMode::Force);
  }
}
