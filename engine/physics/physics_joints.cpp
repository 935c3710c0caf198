// Joints: 6-DoF constraints between bodies, their frames and limits.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/lazy_limits.h"
#include "engine/physics/internal/world_helpers.h"

namespace rf {

using namespace physics_detail;

// ---- joints

void PhysicsWorld::Impl::updateJointFrames(JointRec& j) {
  // frameA is kept relative to the body's pivot, but Bullet measures from the centre of mass. With
  // com at (0,1,0), an anchor at the pivot becomes (0,-1,0). This has to be redone whenever com
  // moves.
  btTransform fa = btTransform(btQuaternion::getIdentity(), toBt(-bodies[j.body].com)) * j.frameA;
  // Without a connected body, frameB is already in world space and needs no shift.
  btTransform fb = j.frameB;
  if (j.connected != kNone)
    fb = btTransform(btQuaternion::getIdentity(), toBt(-bodies[j.connected].com)) * j.frameB;
  j.c->setFrames(fa, fb);
}

void PhysicsWorld::Impl::applyJointLimits(JointRec& j) {
  const JointLimits& l = j.limits;
  btVector3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    switch (l.linear[i]) {
      case JointMotion::Locked:
        lo[i] = 0;
        hi[i] = 0;
        break;
      case JointMotion::Limited:
        lo[i] = -l.linearLimit;
        hi[i] = l.linearLimit;
        break;
      case JointMotion::Free:
        lo[i] = 1;
        hi[i] = -1;
        break;  // lower > upper: free
    }
  }
  j.c->setLinearLowerLimit(lo);
  j.c->setLinearUpperLimit(hi);

  // The middle Euler axis only reaches +-90 degrees: put the narrowest range there.
  float range[3];
  float alo[3], ahi[3];
  const float sym[3] = {0.0f, l.angularYLimit, l.angularZLimit};
  for (int i = 0; i < 3; ++i) {
    switch (l.angular[i]) {
      case JointMotion::Locked:
        range[i] = 0;
        alo[i] = 0;
        ahi[i] = 0;
        break;
      case JointMotion::Limited:
        if (i == 0) {
          // Limits are for this body relative to the connected one; Bullet
          // measures the other way round.
          alo[i] = -l.highAngularXLimit;
          // Negating swaps the ends: limits of -20 to 70 become -70 to 20, still a range of 90.
          ahi[i] = -l.lowAngularXLimit;
        } else {
          alo[i] = -std::abs(sym[i]);
          ahi[i] = std::abs(sym[i]);
        }
        range[i] = ahi[i] - alo[i];
        break;
      case JointMotion::Free:
        // Wider than ordinary limits, so a free axis is not picked for the middle over a limited
        // or locked one.
        range[i] = 1000;
        alo[i] = 1;
        ahi[i] = -1;
        break;
    }
  }
  // Ties keep Y. With ranges of 90, 60 and 20 for X, Y and Z, Z becomes the middle axis and the
  // order is RO_XZY.
  int middle = 1;
  if (range[2] < range[middle]) middle = 2;
  if (range[0] < range[middle]) middle = 0;
  RotateOrder order = middle == 0 ? RO_YXZ : (middle == 1 ? RO_XYZ : RO_XZY);
  if (l.angular[middle] == JointMotion::Limited) {
    // Stays a degree short of the pole, where the outer two axes line up and their angles are no
    // longer distinct. A limit of 120 on this axis acts as 89.
    alo[middle] = std::max(alo[middle], -89.0f);
    ahi[middle] = std::min(ahi[middle], 89.0f);
  }
  j.c->setRotationOrder(order);
  for (int i = 0; i < 3; ++i) {
    // A free axis passes its 1 and -1 unconverted, since only lower > upper matters there. Angular
    // axes are numbers 3 to 5 in Bullet's constraint.
    float a = l.angular[i] == JointMotion::Free ? alo[i] : alo[i] * kDegToRad;
    float b = l.angular[i] == JointMotion::Free ? ahi[i] : ahi[i] * kDegToRad;
    j.c->setLimit(3 + i, a, b);
  }
  // Sleeping bodies would otherwise not react to the new limits.
  bodies[j.body].rb->activate(true);
  if (j.connected != kNone) bodies[j.connected].rb->activate(true);
}

void PhysicsWorld::Impl::destroyJointSlot(uint32_t slot) {
  JointRec& j = joints[slot];
  // The world keeps a raw pointer to the constraint, so it is removed before j.c is reset below.
  world->removeConstraint(j.c.get());
  for (uint32_t bs : {j.body, j.connected}) {
    if (bs == kNone) continue;
    auto& list = bodies[bs].joints;
    // Both bodies forget the slot, or groupMotion would follow it to a dead or reused joint.
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    bodies[bs].rb->activate(true);
  }
  j.c.reset();
  j.alive = false;
  j.generation++;
  freeJoints.push_back(slot);
}

// ---- joints

JointId PhysicsWorld::createJoint(const JointDesc& d) {
  Impl& w = *impl_;
  BodyRec* a = w.body(d.body);
  if (!a) {
    log::warn("physics: joint needs a live body; ignored");
    return {};
  }
  if (w.stepping) return {};
  BodyRec* bb = nullptr;
  if (d.connected) {
    bb = w.body(d.connected);
    if (!bb || d.connected == d.body) {
      log::warn("physics: joint on '{}': connected body is stale or the body itself; ignored", a->name);
      return {};
    }
  }
  if (!finite(d.anchor) || !finite(d.axis) || !finite(d.secondaryAxis) || !finite(d.connectedAnchor)) {
    log::warn("physics: joint on '{}': anchor or axes are not finite; ignored", a->name);
    return {};
  }
  // A pending shape change is settled first, because the frames below are measured from com.
  if (a->shapeDirty) w.rebuildBody(d.body.index);
  if (bb && bb->shapeDirty) w.rebuildBody(d.connected.index);

  // Joint frame: x along the axis, y along the secondary axis made orthogonal.
  glm::vec3 x = glm::length(d.axis) > 1e-5f ? glm::normalize(d.axis) : glm::vec3(1, 0, 0);
  // Takes away the part of the secondary axis that lies along x: with x = (1,0,0), a secondary
  // axis of (1,1,0) leaves (0,1,0).
  glm::vec3 y = d.secondaryAxis - x * glm::dot(x, d.secondaryAxis);
  if (glm::length(y) < 1e-5f) {
    // The secondary axis was zero or parallel to x, so another is chosen that is not close to x.
    // For x = (0,1,0) that is (0,0,1).
    y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    y = y - x * glm::dot(x, y);
  }
  y = glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  // btMatrix3x3 takes its values row by row, which makes x, y and z the columns.
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);

  const uint32_t slot = claimSlot(w.joints, w.freeJoints);
  JointRec& j = w.joints[slot];
  j.body = d.body.index;
  j.connected = bb ? d.connected.index : kNone;
  j.limits = d.limits;
  j.enableCollision = d.enableCollision;
  j.frameA = btTransform(basis, toBt(d.anchor));
  btTransform worldFrame = w.bodyPivot(*a) * j.frameA;
  // The connected frame is taken from where the bodies stand now, so the joint starts without
  // error and this pose is its zero angle.
  j.frameB = bb ? w.bodyPivot(*bb).inverse() * worldFrame : worldFrame;
  // Only the origin is replaced; the rotation still comes from the current pose.
  if (!d.autoConfigureConnectedAnchor) j.frameB.setOrigin(toBt(d.connectedAnchor));

  btRigidBody& rbB = bb ? *bb->rb : btTypedConstraint::getFixedBody();
  btTransform fa = btTransform(btQuaternion::getIdentity(), toBt(-a->com)) * j.frameA;
  btTransform fb = bb ? btTransform(btQuaternion::getIdentity(), toBt(-bb->com)) * j.frameB : j.frameB;
  // RO_XYZ is only a starting value, as applyJointLimits picks the order from the limits.
  j.c = std::make_unique<LazyLimitJoint>(*a->rb, rbB, fa, fb, RO_XYZ);
  w.applyJointLimits(j);
  // Bullet's second argument turns collisions between the linked bodies off, hence the negation.
  w.world->addConstraint(j.c.get(), !d.enableCollision);
  a->joints.push_back(slot);
  if (bb) bb->joints.push_back(slot);
  return JointId{slot, j.generation};
}

void PhysicsWorld::destroyJoint(JointId id) {
  Impl& w = *impl_;
  if (!w.joint(id) || w.stepping) return;
  w.destroyJointSlot(id.index);
}
bool PhysicsWorld::valid(JointId id) const { return const_cast<Impl&>(*impl_).joint(id) != nullptr; }

void PhysicsWorld::setJointLimits(JointId id, const JointLimits& limits) {
  Impl& w = *impl_;
  JointRec* j = w.joint(id);
  if (!j) return;
  bool ok = finite(limits.linearLimit) && finite(limits.lowAngularXLimit) &&
            finite(limits.highAngularXLimit) && finite(limits.angularYLimit) &&
            finite(limits.angularZLimit) && limits.linearLimit >= 0.0f;
  for (int i = 0; i < 3; ++i) {
    // A value outside the three motions would match no case in applyJointLimits and leave its
    // bounds unset.
    ok = ok && int(limits.linear[i]) >= 0 && int(limits.linear[i]) <= 2;
    ok = ok && int(limits.angular[i]) >= 0 && int(limits.angular[i]) <= 2;
  }
  if (!ok) {
    log::warn("physics: joint on '{}': limits are not valid; ignored", w.bodies[j->body].name);
    return;
  }
  // Stored only after every check has passed, so a refused call keeps the old limits.
  j->limits = limits;
  w.applyJointLimits(*j);
}
void PhysicsWorld::setJointFriction(JointId id, float torque) {
  JointRec* j = impl_->joint(id);
  if (!j || !std::isfinite(torque)) return;
  for (int i = 3; i < 6; ++i) {
    // Friction is a motor on each angular axis that aims for zero speed with at most this torque.
    // Zero or a negative value switches the motors off.
    j->c->enableMotor(i, torque > 0);
    j->c->setTargetVelocity(i, 0);
    j->c->setMaxMotorForce(i, std::max(torque, 0.0f));
  }
}
JointLimits PhysicsWorld::jointLimits(JointId id) const {
  JointRec* j = const_cast<Impl&>(*impl_).joint(id);
  return j ? j->limits : JointLimits{};
}
BodyId PhysicsWorld::jointBody(JointId id) const {
  JointRec* j = const_cast<Impl&>(*impl_).joint(id);
  return j ? impl_->bodyHandle(j->body) : BodyId{};
}
std::pair<glm::vec3, glm::vec3> PhysicsWorld::jointPivots(JointId id) const {
  const Impl& w = *impl_;
  JointRec* j = const_cast<Impl&>(w).joint(id);
  if (!j) return {};
  // Uses the pivot-relative frames, so com plays no part. The gap between the two results shows
  // how far the joint has been pulled apart.
  const glm::vec3 a = toGlm(w.bodyPivot(w.bodies[j->body]) * j->frameA.getOrigin());
  const glm::vec3 b = j->connected != kNone
                          ? toGlm(w.bodyPivot(w.bodies[j->connected]) * j->frameB.getOrigin())
                          : toGlm(j->frameB.getOrigin());
  return {a, b};
}
BodyId PhysicsWorld::jointConnectedBody(JointId id) const {
  JointRec* j = const_cast<Impl&>(*impl_).joint(id);
  return j ? impl_->bodyHandle(j->connected) : BodyId{};
}

}  // namespace rf
