/*
 * Scans particle positions linearly and leaves the result in two public fields. Both searches
 * write the same fields, so the later call replaces the earlier result. The per-frame update draws
 * and does not touch them.
 */
#include "drag/nearest_soft_select.h"

#include "engine/core/time.h"
#include "engine/render/debug_draw.h"

namespace {
constexpr float kNone = 3.4028235e38f;  // the largest finite float
}

void NearestSoftSelect::NearestParticle(rf::vec3 startPos) {
  if (!ready()) return;
  // Reset comes after the guard: an unready call keeps the previous result, while a solver with no
  // particles gives -1.
  nearestParticleIndex = -1;
  minDistanceSquared = kNone;
  for (int i = 0, n = solver->particleCount(); i < n; ++i) {
    const float d = rf::math::magnitude(solver->particlePosition(i) - startPos);
    if (d < minDistanceSquared) minDistanceSquared = d, nearestParticleIndex = i;
  }
}

void NearestSoftSelect::NearestParticle1(rf::vec3 startPos) {
  if (!ready()) return;
  nearestParticleIndex = -1;
  minDistanceSquared = kNone;
  // Local index i becomes first + i: with first = 40, local particle 3 is stored as 43.
  const int first = solver->firstIndexOf(*softbody);
  if (first < 0) return;
  for (int i = 0, n = softbody->particleCount(); i < n; ++i) {
    const float d = rf::math::magnitude(softbody->particlePosition(i) - startPos);
    if (d < minDistanceSquared) minDistanceSquared = d, nearestParticleIndex = first + i;
  }
}

void NearestSoftSelect::update() {
  if (!rf::debug::enabled() || !softbody || !softbody->built()) return;
  const float step = rf::Time::fixedDeltaTime();
  for (int i = 0, n = softbody->particleCount(); i < n; ++i)
    rf::debug::drawRay(softbody->particlePosition(i), softbody->particleVelocity(i) * step);
}
