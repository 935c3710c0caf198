// The puppet's target following (puppet.h): the animated skeleton's root goes where the
// physical figure is, so an unbroken figure recovers where it landed.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"

namespace rf {
namespace {

constexpr float kGroundReach = 1.3f;  // x the pose's pelvis height
constexpr float kRestSpeed = 1.0f;    // units/s
constexpr float kLimpPin = 0.1f;      // a pin weight below this holds nothing up (a held figure)
constexpr float kDriftDistance = 0.5f;  // units the root muscle may be pushed off a fixed placement
constexpr int kMaxOwnHits = 6;

// The turn about world up that faces a rotation's forward (its up when the forward is
// near vertical, as for a figure lying on its back or front).
quat heading(const quat& q) {
  vec3 f = q * vec3(0, 0, 1);
  f.y = 0;
  if (glm::dot(f, f) < 0.09f) {
    f = q * vec3(0, 1, 0);
    f.y = 0;
  }
  if (glm::dot(f, f) < 1e-8f) return quat(1, 0, 0, 0);
  return glm::angleAxis(std::atan2(f.x, f.z), vec3(0, 1, 0));
}

}  // namespace

bool Puppet::groundBelow(const vec3& from, float reach, float& groundY) const {
  vec3 origin = from;
  for (int i = 0; i < kMaxOwnHits && reach > 0; ++i) {
    RaycastHit hit;
    if (!Physics::raycast(origin, vec3(0, -1, 0), hit, reach, Physics::defaultRaycastLayers, QueryTriggers::Ignore))
      return false;
    if (muscleIndex(hit.rigidbody) < 0) {
      groundY = hit.point.y;
      return true;
    }
    // One of our own limbs: look on below it.
    const float step = hit.distance + 0.01f;
    origin.y -= step;
    reach -= step;
  }
  return false;
}

void Puppet::followTargets(float dt) {
  if (!followBody || muscles_.empty() || dt <= 0) return;
  const Muscle& root = muscles_[0];
  Rigidbody* rb = root.body.get();
  GameObject* target = root.target.get();
  if (root.parent >= 0 || !root.connected || !rb || !target || !rb->handle() || rb->isKinematic()) return;
  Transform* top = target->transform().parent();
  if (!top) return;
  if (!followStarted_) {  // standing where the scene put it
    followStarted_ = true;
    onGround_ = true;
    getUp_ = 1;
    lyingPosition_ = standingPosition_ = top->position();
    lyingRotation_ = standingRotation_ = top->rotation();
  }
  const vec3 pa = root.captured ? root.animatedPosition : target->transform().localPosition();
  const quat qa = root.captured ? root.animatedRotation : target->transform().localRotation();
  const float scale = top->lossyScale().x;
  const vec3 x = rb->position();
  const quat q = rb->rotation();
  const quat qaInv = glm::inverse(qa);
  const float standHeight = std::max(pa.y * scale, 0.1f);
  float groundY = x.y - standHeight;
  const bool groundNear = groundBelow(x, standHeight * kGroundReach, groundY);

  // The whole figure's velocity, so pinning only damps the limbs' motion relative to it.
  vec3 momentum(0);
  float mass = 0;
  for (const Muscle& m : muscles_) {
    const Rigidbody* b = m.body.get();
    if (!m.connected || !b || !b->handle()) continue;
    momentum += b->velocity() * b->mass();
    mass += b->mass();
  }
  const vec3 v = mass > 0 ? momentum / mass : rb->velocity();

  if (onGround_) {
    const vec3 placed = glm::mix(lyingPosition_, standingPosition_, getUp_) +
                        glm::normalize(glm::slerp(lyingRotation_, standingRotation_, getUp_)) * (pa * scale);
    if (!groundNear || pinWeight < kLimpPin || glm::distance(placed, x) > kDriftDistance * scale)
      onGround_ = false;
  }

  if (!onGround_) {
    // On the body, one step ahead.
    const vec3 w = rb->angularVelocity();
    const float spin = glm::length(w);
    const quat turn = spin > 1e-6f ? glm::angleAxis(spin * dt, w / spin) : quat(1, 0, 0, 0);
    const quat airRotation = glm::normalize(turn * q * qaInv);
    const vec3 airPosition = x + v * dt - airRotation * (pa * scale);
    if (groundNear && pinWeight >= kLimpPin && glm::length(v) < kRestSpeed * scale) {
      // Come to rest on something: get up from here.
      onGround_ = true;
      getUp_ = 0;
      lyingPosition_ = airPosition;
      lyingRotation_ = airRotation;
      standingRotation_ = heading(q * qaInv);
      const vec3 offset = standingRotation_ * (pa * scale);
      standingPosition_ = vec3(x.x - offset.x, groundY, x.z - offset.z);
    } else {
      top->setPositionAndRotation(airPosition, airRotation);
      return;
    }
  }
  getUp_ = getUpTime > 0 ? math::clamp01(getUp_ + dt / getUpTime) : 1.0f;
  top->setPositionAndRotation(glm::mix(lyingPosition_, standingPosition_, getUp_),
                              glm::normalize(glm::slerp(lyingRotation_, standingRotation_, getUp_)));
}

}  // namespace rf
