// Impacts: how hard a new contact struck. A Begin event carries the larger of the
// solver's impulse on its first step and the approach impulse: the momentum with which
// the two sides came together along the contact normal, each side being a body with
// every body joined to it (a figure's limbs), reduced mass x approach speed. That is
// the impulse it takes to stop them, whichever limb touches first and however the
// joints then pass the rest of the momentum on.
#include <algorithm>

#include "engine/physics/internal/bullet_world.h"

namespace rf {

using namespace physics_detail;

namespace {
constexpr uint32_t kNone = UINT32_MAX;
}  // namespace

void PhysicsWorld::Impl::recordStepVelocities() {
  for (uint32_t s : liveBodies) {
    BodyRec& b = bodies[s];
    b.stepVelocity = toGlm(b.rb->getLinearVelocity());
  }
}

// Mass and momentum, going into this step, of the dynamic bodies joined (through
// joints, transitively) to one body; stored on every one of them for this step.
void PhysicsWorld::Impl::groupMotion(uint32_t slot) {
  const uint64_t step = steps + 1;
  if (bodies[slot].groupStep == step) return;
  float mass = 0.0f;
  glm::vec3 momentum(0.0f);
  groupStack.clear();
  groupStack.push_back(slot);
  bodies[slot].groupStep = step;
  for (size_t i = 0; i < groupStack.size(); ++i) {
    const BodyRec& b = bodies[groupStack[i]];
    if (!b.kinematic) {
      mass += b.mass;
      momentum += b.stepVelocity * b.mass;
    }
    for (uint32_t js : b.joints) {
      const JointRec& j = joints[js];
      for (uint32_t other : {j.body, j.connected}) {
        if (other == kNone || bodies[other].groupStep == step || bodies[other].kinematic) continue;
        bodies[other].groupStep = step;
        groupStack.push_back(other);
      }
    }
  }
  for (uint32_t s : groupStack) {
    bodies[s].groupMass = mass;
    bodies[s].groupMomentum = momentum;
  }
}

glm::vec3 PhysicsWorld::Impl::approachImpulse(const PairRec& p) {
  if (p.pointCount == 0) return glm::vec3(0.0f);
  glm::vec3 n(0.0f);
  for (int k = 0; k < p.pointCount; ++k) n += p.points[size_t(k)].normal;  // towards a
  const float len = glm::length(n);
  if (len < 1e-5f) return glm::vec3(0.0f);
  n /= len;
  // Each side: its group's velocity and inverse mass (0: static or kinematic, it does
  // not give way).
  auto side = [&](uint32_t collider, glm::vec3& v, float& invMass) {
    v = glm::vec3(0.0f);
    invMass = 0.0f;
    const uint32_t slot = colliders[collider].body;
    if (slot == kNone) return;
    BodyRec& b = bodies[slot];
    if (b.kinematic) {
      v = b.stepVelocity;
      return;
    }
    groupMotion(slot);
    if (b.groupMass <= 0.0f) return;
    v = b.groupMomentum / b.groupMass;
    invMass = 1.0f / b.groupMass;
  };
  glm::vec3 va, vb;
  float ia, ib;
  side(p.a, va, ia);
  side(p.b, vb, ib);
  if (ia + ib <= 0.0f) return glm::vec3(0.0f);
  const float closing = -glm::dot(va - vb, n);
  if (closing <= 0.0f) return glm::vec3(0.0f);
  return n * (closing / (ia + ib));
}

}  // namespace rf
