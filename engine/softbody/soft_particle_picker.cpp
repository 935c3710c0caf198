/*
 * Finds the soft body particle under the pointer on a press and drops it on release. update makes
 * the camera ray, and pick scans the particles and leaves its answer in pickedParticle and
 * closestDistance.
 */
#include "engine/softbody/soft_particle_picker.h"

#include <algorithm>

#include "engine/input/input.h"

namespace rf {

void SoftParticlePicker::start() {
  if (!camera) camera = Camera::main();
}

void SoftParticlePicker::update() {
  // Release comes before press, so when both fall in one frame the new pick is not wiped.
  if (Input::getMouseButtonUp(0)) pickedParticle = -1;
  if (!Input::getMouseButtonDown(0) || !camera) return;
  const Ray ray = camera->screenPointToRay(Input::mousePosition());
  pick(ray.origin, ray.direction);
}

void SoftParticlePicker::pick(vec3 origin, vec3 direction) {
  closestDistance = kNone;
  pickedParticle = -1;
  SoftBody* body = softBody.get();
  if (!body) return;
  const float r = particleRadius * radiusScale;
  const float r2 = r * r;
  float nearestAlong = kNone;
  for (int i = 0, n = body->particleCount(); i < n; ++i) {
    const vec3 to = body->particlePosition(i) - origin;
    const float along = glm::dot(to, direction);
    if (along < 0.0f) continue;  // behind the camera
    // Pythagoras, which needs a unit direction: to = (3, 0, 4) along (0, 0, 1) gives 25 - 16 = 9,
    // the squared distance from the ray.
    const float d2 = glm::dot(to, to) - along * along;
    if (d2 > r2) continue;
    // Particles on one line of sight (front and back face): the one nearer the camera.
    if (d2 < closestDistance - 1e-8f || (d2 <= closestDistance + 1e-8f && along < nearestAlong)) {
      // A tie may be slightly farther from the ray; min keeps the bound from creeping up over a
      // run of near ties.
      closestDistance = std::min(d2, closestDistance);
      nearestAlong = along;
      pickedParticle = i;
    }
  }
}

void SoftParticlePicker::reflect(TypeBuilder<SoftParticlePicker>& t) {
  t.field("softBody", &SoftParticlePicker::softBody)
      .field("camera", &SoftParticlePicker::camera)
      .field("particleRadius", &SoftParticlePicker::particleRadius)
      .field("radiusScale", &SoftParticlePicker::radiusScale)
      .field("closestDistance", &SoftParticlePicker::closestDistance)
      .field("pickedParticle", &SoftParticlePicker::pickedParticle);
}

}  // namespace rf
