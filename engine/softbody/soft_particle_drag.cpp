/*
 * Drags a patch of a soft body with a damped spring. Each fixedUpdate turns the mouse position
 * into a world point and hands it to pull with the index the picker found; pull then spreads the
 * force over the particles near the held one.
 */
#include "engine/softbody/soft_particle_drag.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace rf {

void SoftParticleDrag::start() { picker_ = gameObject()->getComponent<SoftParticlePicker>(); }

void SoftParticleDrag::fixedUpdate() {
  if (!picker_ || picker_->pickedParticle < 0 || !Input::getMouseButton(0) || !picker_->camera) return;
  const vec2 px = Input::mousePosition();
  pull(picker_->pickedParticle, picker_->camera->screenToWorldPoint(vec3(px, cameraDistance)));
}

void SoftParticleDrag::pull(int particle, vec3 point) {
  SoftBody* body = picker_ ? picker_->softBody.get() : nullptr;
  if (!body) return;
  if (particle < 0 || particle >= body->particleCount()) return;
  const vec3 held = body->particlePosition(particle);
  const vec3 v = body->particleVelocity(particle);
  // Worked out from the held particle alone and shared by the patch, so neighbours are carried
  // along instead of being drawn together into the point.
  const vec3 accel = springForce * (point - held) - damping * v;
  for (int i = 0, n = body->particleCount(); i < n; ++i) {
    const float d = i == particle ? 0.0f : glm::length(body->particlePosition(i) - held);
    if (d >= grabRadius && i != particle) continue;
    // With grabRadius 0.35 a neighbour 0.07 away gets a share of 0.8. A radius of zero leaves just
    // the held particle, at full share.
    const float share = grabRadius > 0.0f ? 1.0f - d / grabRadius : 1.0f;
    body->addParticleForce(i, body->particleMass(i) * share * accel);
  }
}

void SoftParticleDrag::reflect(TypeBuilder<SoftParticleDrag>& t) {
  t.field("springForce", &SoftParticleDrag::springForce)
      .field("damping", &SoftParticleDrag::damping)
      .field("cameraDistance", &SoftParticleDrag::cameraDistance)
      .field("grabRadius", &SoftParticleDrag::grabRadius);
}

}  // namespace rf
