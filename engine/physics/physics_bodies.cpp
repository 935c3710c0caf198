/*
 * Turns body settings held in BodyRec into Bullet rigid bodies and keeps the two in agreement.
 * Public calls look up the record by id, check the input, change the record and then push it to
 * Bullet through the Impl methods. Collider changes mark a record shapeDirty; rebuildBody later
 * works out the centre of mass, shape and inertia, and calls applyMassProps and then readdBody in
 * that order. Bullet places a body at its centre of mass while callers speak of its pivot, so
 * poses are shifted by com on the way in and out. Forces are gathered in the record and not given
 * to Bullet here.
 */
#include <cmath>
// Bodies: mass properties, damping, continuous collision, shape rebuilds and the
// body half of PhysicsWorld.
#include "engine/physics/physics_world.h"

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/world_helpers.h"

namespace rf {

using namespace physics_detail;

// Must run again whenever drag, angularDrag or the fixed step changes, since the result depends on
// all three.
void PhysicsWorld::Impl::applyDamping(BodyRec& b) {
  // Per step the velocity is scaled by max(0, 1 - drag * dt); Bullet scales by
  // (1 - d)^dt, so pick d to give the same factor at the fixed step.
  float dt = config.fixedDeltaTime;
  auto toBullet = [dt](float drag) {
    // With drag 2 and dt 0.02, f is 0.96 and the result is 1 - 0.96^50, about 0.87; Bullet's (1 -
    // 0.87)^0.02 gives 0.96 back. A drag of 50 or more at that step clamps f to 0, so d is 1 and
    // the velocity is wiped out every step.
    float f = std::max(0.0f, 1.0f - drag * dt);
    return 1.0f - std::pow(f, 1.0f / dt);
  };
  b.rb->setDamping(toBullet(b.drag), toBullet(b.angularDrag));
}

// Shared by setDrag and setAngularDrag: the member pointer picks the field and `what` names it in
// the warning. A stale id is ignored silently, a bad value with a warning, and the old value
// stays.
void PhysicsWorld::Impl::setDampingField(BodyId id, float BodyRec::*field, float value, const char* what) {
  BodyRec* b = body(id);
  if (!b) return;
  if (!(finite(value) && value >= 0.0f)) {
    log::warn("physics: body '{}': {} {} must be >= 0; ignored", b->name, what, value);
    return;
  }
  b->*field = value;
  applyDamping(*b);
}

void PhysicsWorld::Impl::applyCcd(BodyRec& b) {
  // Continuous bodies are swept by CcdWorld (BodyRec::continuous); Bullet's own sweep
  // stays off.
  b.rb->setCcdMotionThreshold(0.0f);
  b.rb->setCcdSweptSphereRadius(0.0f);
}

// Pushes mass, flags, gravity, axis locks and damping from the record to Bullet. It does not touch
// the broadphase groups, so a change of b.kinematic also needs readdBody afterwards.
void PhysicsWorld::Impl::applyMassProps(BodyRec& b) {
  btRigidBody* rb = b.rb;
  if (b.kinematic) {
    rb->setMassProps(0.0f, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; kinematic bodies must stay in
    // the moving list so their velocity is derived from their motion.
    rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                          btCollisionObject::CF_KINEMATIC_OBJECT);
    // Nothing wakes a sleeping kinematic body when its transform is written, so it is kept from
    // sleeping at all.
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // The mass goes in before setGravity below, because Bullet stores gravity as a force worked
    // out from the current mass.
    rb->setMassProps(b.mass, toBt(b.inertia));
    rb->setCollisionFlags(rb->getCollisionFlags() &
                          ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    // Lets a body that was kinematic sleep again. Plain setActivationState refuses to leave
    // DISABLE_DEACTIVATION, hence the forced call.
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
  }
  if (b.useGravity && !b.kinematic) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(world->getGravity());
  } else {
    // Without this flag addRigidBody would hand the world's gravity back to the body the next time
    // readdBody runs.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  // A frozen axis gets factor 0 and a free one 1, so FreezePositionY alone gives (1, 0, 1).
  rb->setLinearFactor(toBt(factorOf(b.constraints, FreezePositionX, FreezePositionY, FreezePositionZ)));
  rb->setAngularFactor(toBt(factorOf(b.constraints, FreezeRotationX, FreezeRotationY, FreezeRotationZ)));
  // The world-space inverse inertia is cached in the body; addTorque reads it, so it must follow
  // the new mass and inertia.
  rb->updateInertiaTensor();
  applyDamping(b);
  applyCcd(b);
}

// Bullet fixes the filter group and mask when a body is added, so changing them means removing and
// adding it again. Call it after applyMassProps: addRigidBody reads the static flag to decide
// whether the body joins the moving list.
void PhysicsWorld::Impl::readdBody(BodyRec& b) {
  // A body without a broadphase handle is not in the world yet, as on creation or after
  // rebuildBody took it out.
  if (b.rb->getBroadphaseHandle()) world->removeRigidBody(b.rb);
  if (b.kinematic) {
    // The mask leaves out the static and kinematic groups: a kinematic body is not pushed by them,
    // so those pairs would be wasted work.
    world->addRigidBody(b.rb, kGroupKinematic, kGroupDynamic | kGroupBodyTrigger | kGroupStaticTrigger);
  } else {
    world->addRigidBody(
        b.rb, kGroupDynamic,
        kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupBodyTrigger | kGroupStaticTrigger);
  }
}

// Recomputes all that depends on the body's solid colliders while its pivot stays put. Trigger
// colliders add no volume, mass or shape here.
void PhysicsWorld::Impl::rebuildBody(uint32_t slot) {
  BodyRec& b = bodies[slot];
  // Both pivots are taken with the old com, before it is replaced below; read later they would
  // jump by the difference between the two centres.
  btTransform pivot = bodyPivot(b);
  btTransform pivotInterp =
      b.rb->getInterpolationWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-b.com));

  // Centre of mass: volume-weighted centre of the solid colliders.
  std::vector<float> volumes(b.solids.size());
  float total = 0.0f;
  glm::vec3 com(0.0f);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    const ColliderRec& c = colliders[b.solids[i]];
    volumes[i] = shapeVolume(c.desc, c.shape.get());
    total += volumes[i];
    // Volumes 1 and 3 centred at x = 0 and x = 4 give (0 + 12) / 4 = 3. The collider's rotation is
    // applied to the shape's own centre because a hull may lie off its origin.
    com += volumes[i] * (c.pose.position + c.pose.rotation * shapeCentre(c.desc, c.shape.get()));
  }
  // A pinned centre wins over the computed one, but the volumes are still needed for the mass
  // shares in the inertia below.
  b.com = b.comPinned ? b.pinnedCom : (total > 0.0f ? com / total : glm::vec3(0.0f));

  // Taken out before the shape changes, since the broadphase box and cached contact pairs belong
  // to the old shape. readdBody puts it back.
  if (b.rb->getBroadphaseHandle()) world->removeRigidBody(b.rb);

  // The rigid body still points at the old compound until setCollisionShape, so it is kept alive
  // here and freed after the swap.
  std::unique_ptr<btCompoundShape> old = std::move(b.compound);
  btCollisionShape* shape = &emptyShape;
  btTransform toCom(btQuaternion::getIdentity(), toBt(-b.com));
  if (b.solids.size() == 1) {
    const ColliderRec& c = colliders[b.solids[0]];
    // The collider's pose as seen from the centre of mass. A lone unrotated sphere at (1, 0, 0)
    // has its centre of mass there too, so this is the identity and the shape is used directly,
    // without a compound. A pinned centre elsewhere or a rotated collider needs the compound.
    btTransform rel = toCom * toBt(c.pose);
    // The absolute value of w is tested because q and -q are the same rotation.
    bool identity =
        rel.getOrigin().length2() < 1e-12f && std::abs(std::abs(rel.getRotation().w()) - 1.0f) < 1e-7f;
    if (identity) shape = c.shape.get();
  }
  if (!b.solids.empty() && shape == &emptyShape) {
    // The first argument turns on a bounding-box tree over the children, worth its upkeep only
    // with more than 8; the second reserves room for them.
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
    for (uint32_t cs : b.solids) {
      const ColliderRec& c = colliders[cs];
      b.compound->addChildShape(toCom * toBt(c.pose), c.shape.get());
    }
    // childShapePairFilter casts a shape's user pointer back to this Impl to look up ignored
    // pairs.
    b.compound->setUserPointer(this);
    shape = b.compound.get();
  }

  // Inertia: exact for one centred collider, otherwise the diagonal of the
  // summed child tensors (volume shares of the mass, parallel axis shifted).
  if (b.solids.empty()) {
    b.inertia = glm::vec3(0.1f * b.mass);  // a 0.5-radius ball
  } else if (!b.compound) {
    // The shape is centred and unrotated here, so Bullet's own diagonal inertia needs no shift or
    // rotation.
    btVector3 in;
    shape->calculateLocalInertia(b.mass, in);
    b.inertia = toGlm(in);
  } else {
    glm::mat3 tensor(0.0f);
    for (size_t i = 0; i < b.solids.size(); ++i) {
      const ColliderRec& c = colliders[b.solids[i]];
      // A body of mass 8 with volumes 1 and 3 gives its children 2 and 6. With no volume to go by,
      // they share the mass equally.
      float m = total > 0.0f ? b.mass * volumes[i] / total : b.mass / float(b.solids.size());
      btVector3 in;
      c.shape->calculateLocalInertia(m, in);
      glm::mat3 r = glm::mat3_cast(c.pose.rotation);
      glm::mat3 local(0.0f);
      local[0][0] = in.x();
      local[1][1] = in.y();
      local[2][2] = in.z();
      // Offset from the body's centre of mass to the child's centre, in body axes.
      glm::vec3 d = c.pose.position + c.pose.rotation * shapeCentre(c.desc, c.shape.get()) - b.com;
      // Parallel axis term for unit mass: d = (2, 0, 0) gives the diagonal (0, 4, 4), so a child
      // of mass 3 adds 12 about y and z and nothing about x.
      glm::mat3 shift = glm::mat3(glm::dot(d, d)) - glm::outerProduct(d, d);
      // r * local * transpose(r) turns the child's tensor from its own axes into the body's.
      tensor += r * local * glm::transpose(r) + m * shift;
    }
    // Off-diagonal terms are dropped, since Bullet takes a diagonal. The floor matters because
    // Bullet reads an inertia of 0 as an axis that cannot turn.
    b.inertia = glm::max(glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]), glm::vec3(1e-6f));
  }

  b.rb->setCollisionShape(shape);
  btTransform comT(btQuaternion::getIdentity(), toBt(b.com));
  b.rb->setWorldTransform(pivot * comT);
  // Shifted by the same new centre as the world transform, so the change of centre is not mistaken
  // for motion when a kinematic velocity is derived from the two.
  b.rb->setInterpolationWorldTransform(pivotInterp * comT);
  if (!b.solids.empty()) {
    // One Bullet body has one friction and one bounce, so the first solid collider speaks for all.
    // With no solids left, the previous values stay.
    const PhysicsMaterial& m = colliders[b.solids[0]].material;
    b.rb->setFriction(m.friction);
    b.rb->setRestitution(m.bounciness);
  }
  applyMassProps(b);
  readdBody(b);
  old.reset();
  // Bullet keeps constraint frames relative to the centre of mass, which may just have moved.
  for (uint32_t j : b.joints) updateJointFrames(joints[j]);
  b.shapeDirty = false;
  posesDirty = true;
}

// Rebuilds bodies marked since the last flush; one marked several times is still rebuilt once.
void PhysicsWorld::Impl::flushDirtyBodies() {
  for (uint32_t s : liveBodies)
    if (bodies[s].shapeDirty) rebuildBody(s);
}

// ---- bodies

BodyId PhysicsWorld::createBody(const BodyDesc& d, std::string_view name) {
  // Bad numbers are replaced by defaults so that creation still succeeds, unlike the setters
  // below, which reject them. Only a call during a step fails, with an empty id.
  Impl& w = *impl_;
  if (w.stepping) {
    log::error("physics: body '{}' created during a step; ignored", name);
    return {};
  }
  BodyDesc desc = d;
  if (!finite(desc.pose)) {
    log::warn("physics: body '{}': pose is not finite; using the origin", name);
    desc.pose = Pose{};
  }
  if (!(finite(desc.mass) && desc.mass > 0.0f)) {
    log::warn("physics: body '{}': mass {} must be positive; using 1", name, desc.mass);
    desc.mass = 1.0f;
  }
  if (!(finite(desc.drag) && desc.drag >= 0.0f)) {
    log::warn("physics: body '{}': drag {} must be >= 0; using 0", name, desc.drag);
    desc.drag = 0.0f;
  }
  if (!(finite(desc.angularDrag) && desc.angularDrag >= 0.0f)) {
    log::warn("physics: body '{}': angular drag {} must be >= 0; using 0.05", name, desc.angularDrag);
    desc.angularDrag = 0.05f;
  }
  // claimSlot may grow the vector and move its records, so the reference is taken after it and
  // earlier BodyRec pointers must not be used past this point.
  const uint32_t slot = claimSlot(w.bodies, w.freeBodies);
  BodyRec& b = w.bodies[slot];
  b.name = std::string(name);
  b.mass = desc.mass;
  b.drag = desc.drag;
  b.angularDrag = desc.angularDrag;
  b.kinematic = desc.isKinematic;
  b.useGravity = desc.useGravity;
  b.continuous = desc.continuous;
  b.user = desc.user;
  // A solid ball has 2/5 * m * r^2, which for r = 0.5 is 0.1 * m; rebuildBody uses the same value
  // for a body without solids.
  b.inertia = glm::vec3(0.1f * b.mass);
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, &w.emptyShape, toBt(b.inertia));
  // With no motion state (the nullptr above), Bullet takes the starting pose from here.
  info.m_startWorldTransform = toBt(normalized(desc.pose));
  b.rb = new btRigidBody(info);
  // The slot and the kind tag lead from a Bullet object back to its record.
  b.rb->setUserIndex(int(slot));
  b.rb->setUserIndex2(kBodyObject);
  // Sleep once nearly still (about 0.1 units/s) rather than Bullet's brisk default.
  b.rb->setSleepingThresholds(0.1f, 0.1f);
  w.applyMassProps(b);
  w.readdBody(b);
  w.liveBodies.push_back(slot);
  w.posesDirty = true;
  return BodyId{slot, b.generation};
}

// Removes the joints first, then sets the colliders free, then deletes the Bullet body. Does
// nothing for a stale id or during a step.
void PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b || w.stepping) return;
  while (!b->joints.empty()) w.destroyJointSlot(b->joints.back());
  btTransform pivot = w.bodyPivot(*b);
  // Its colliders stay where they are, now static.
  std::vector<uint32_t> attached = b->solids;
  attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
  b->solids.clear();
  b->triggers.clear();
  w.world->removeRigidBody(b->rb);
  for (uint32_t cs : attached) {
    ColliderRec& c = w.colliders[cs];
    w.removeColliderObject(cs);
    // The pose was relative to the body and becomes a world pose: with an unrotated pivot at (10,
    // 0, 0), a local (1, 0, 0) turns into (11, 0, 0). The old object is removed before the change
    // and the new one added after it, when body is already kNone.
    c.pose = toPose(pivot * toBt(c.pose));
    c.body = kNone;
    w.addColliderObject(cs);
  }
  delete b->rb;
  b->rb = nullptr;
  // Freed after the rigid body that pointed at it.
  b->compound.reset();
  b->alive = false;
  // Ids handed out earlier no longer match this slot, even once it is reused.
  b->generation++;
  w.liveBodies.erase(std::remove(w.liveBodies.begin(), w.liveBodies.end(), id.index), w.liveBodies.end());
  w.freeBodies.push_back(id.index);
  // Recounted from the remaining bodies, as this may have been the last one with triggers.
  w.anyBodyTriggers = false;
  for (uint32_t s : w.liveBodies) w.anyBodyTriggers |= !w.bodies[s].triggers.empty();
}

bool PhysicsWorld::valid(BodyId id) const { return impl_->body(id) != nullptr; }

Pose PhysicsWorld::bodyPose(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  if (!b) return {};
  return toPose(impl_->bodyPivot(*b));
}

// Places the pivot at once and leaves the velocity as it was.
void PhysicsWorld::teleportBody(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(pose)) {
    log::warn("physics: body '{}': teleport to a non-finite pose ignored", b->name);
    return;
  }
  btTransform t = toBt(normalized(pose)) * btTransform(btQuaternion::getIdentity(), toBt(b->com));
  // A body whose transform is written back where it already is (a child of a body
  // drawn between steps reads as moved) is not woken: a piece at rest may go on sleeping.
  const btTransform& was = b->rb->getWorldTransform();
  // Must be worked out before setWorldTransform, because `was` refers to the live transform. The
  // limits are about 1e-5 units of travel and 0.16 degrees of turn; the dot product is taken as a
  // magnitude since q and -q are the same rotation.
  const bool moved = (t.getOrigin() - was.getOrigin()).length2() > btScalar(1e-10) ||
                     std::abs(t.getRotation().dot(was.getRotation())) < btScalar(1 - 1e-6);
  b->rb->setWorldTransform(t);
  // Both transforms are set, so a kinematic body gets no velocity from the jump.
  b->rb->setInterpolationWorldTransform(t);
  if (!b->kinematic && moved) b->rb->activate(true);
  w.posesDirty = true;
}

// Unlike teleportBody, this leaves the interpolation transform behind so that the next step sees
// motion. A body that is not kinematic is simply teleported.
void PhysicsWorld::moveKinematic(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!b->kinematic) {
    teleportBody(id, pose);
    return;
  }
  if (!finite(pose)) {
    log::warn("physics: body '{}': kinematic move to a non-finite pose ignored", b->name);
    return;
  }
  // Bullet derives the kinematic velocity from the change of the world
  // transform against the interpolation transform at the next step. A jump
  // faster than the speed cap is a reset, not a motion: no velocity from it.
  btTransform t = toBt(normalized(pose)) * btTransform(btQuaternion::getIdentity(), toBt(b->com));
  // Measured from the interpolation transform, so several moves before one step count as their
  // total. With a maxSpeed of 50 and a step of 0.02, anything beyond 1 unit is a reset.
  btScalar jump = (t.getOrigin() - b->rb->getInterpolationWorldTransform().getOrigin()).length();
  b->rb->setWorldTransform(t);
  if (jump > w.config.maxSpeed * w.config.fixedDeltaTime) b->rb->setInterpolationWorldTransform(t);
  w.posesDirty = true;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!(finite(mass) && mass > 0.0f)) {
    log::warn("physics: body '{}': mass {} must be positive; ignored", b->name, mass);
    return;
  }
  // Inertia grows in proportion to mass, so going from 2 to 5 multiplies it by 2.5 and no shape
  // rebuild is needed.
  float scale = mass / b->mass;
  b->mass = mass;
  b->inertia *= scale;
  w.applyMassProps(*b);
}
float PhysicsWorld::mass(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::setDrag(BodyId id, float drag) {
  impl_->setDampingField(id, &BodyRec::drag, drag, "drag");
}
float PhysicsWorld::drag(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->drag : 0.0f;
}
void PhysicsWorld::setAngularDrag(BodyId id, float drag) {
  impl_->setDampingField(id, &BodyRec::angularDrag, drag, "angular drag");
}
float PhysicsWorld::angularDrag(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->angularDrag : 0.0f;
}

// Starts the new mode from rest. Ignored during a step, as it takes the body out of the world and
// adds it again.
void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b || b->kinematic == kinematic) return;
  if (w.stepping) return;
  b->kinematic = kinematic;
  btRigidBody* rb = b->rb;
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  // Closes any gap between the two transforms, which would otherwise turn into velocity.
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb->clearForces();
  // Forces gathered under the old mode must not act in the new one.
  b->dv = b->accel = b->dw = b->angAccel = glm::vec3(0.0f);
  b->pending = false;
  if (b->shapeDirty) w.rebuildBody(id.index);
  w.applyMassProps(*b);
  w.readdBody(*b);
  if (!kinematic) rb->activate(true);
  for (uint32_t j : b->joints) {
    JointRec& jr = w.joints[j];
    // The body at the other end of the joint; kNone means there is none. It is woken because a
    // sleeping partner would not respond to the change.
    uint32_t other = jr.body == id.index ? jr.connected : jr.body;
    if (other != kNone) w.bodies[other].rb->activate(true);
  }
}
bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->kinematic;
}

void PhysicsWorld::setUseGravity(BodyId id, bool use) {
  BodyRec* b = impl_->body(id);
  if (!b || b->useGravity == use) return;
  b->useGravity = use;
  impl_->applyMassProps(*b);
  // A sleeping body would otherwise hang in the air after gravity is turned on.
  b->rb->activate(true);
}
bool PhysicsWorld::useGravity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->useGravity;
}
void PhysicsWorld::setContinuous(BodyId id, bool continuous) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  b->continuous = continuous;
  impl_->applyCcd(*b);
}
bool PhysicsWorld::continuous(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->continuous;
}
void PhysicsWorld::setConstraints(BodyId id, int flags) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  // One unknown bit rejects the whole call, leaving the old locks in place.
  if (flags & ~FreezeAll) {
    log::warn("physics: body '{}': constraint flags {} have unknown bits; ignored", b->name, flags);
    return;
  }
  b->constraints = flags;
  impl_->applyMassProps(*b);
  glm::vec3 lf = factorOf(flags, FreezePositionX, FreezePositionY, FreezePositionZ);
  glm::vec3 af = factorOf(flags, FreezeRotationX, FreezeRotationY, FreezeRotationZ);
  // The factors stop new pushes along a frozen axis but not speed already there, so it is removed:
  // with FreezePositionY, (3, -2, 1) becomes (3, 0, 1).
  b->rb->setLinearVelocity(b->rb->getLinearVelocity() * toBt(lf));
  b->rb->setAngularVelocity(b->rb->getAngularVelocity() * toBt(af));
}
int PhysicsWorld::constraints(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->constraints : 0;
}
void PhysicsWorld::setMaxAngularVelocity(BodyId id, float v) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  // Infinity is accepted here, unlike in the other setters.
  if (!(v >= 0.0f) || std::isnan(v)) {
    log::warn("physics: body '{}': max angular velocity {} must be >= 0; ignored", b->name, v);
    return;
  }
  b->maxAngularVelocity = v;
}
float PhysicsWorld::maxAngularVelocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->maxAngularVelocity : 0.0f;
}

void PhysicsWorld::setVelocity(BodyId id, glm::vec3 v) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!finite(v)) {
    log::warn("physics: body '{}': velocity is not finite; ignored", b->name);
    return;
  }
  // A kinematic body's velocity comes from its motion, so setting one is silently ignored.
  if (b->kinematic) return;
  b->rb->setLinearVelocity(toBt(v));
  // Setting zero does not wake a sleeping body.
  if (glm::dot(v, v) > 0.0f) b->rb->activate(true);
}
glm::vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}
void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 v) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!finite(v)) {
    log::warn("physics: body '{}': angular velocity is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  b->rb->setAngularVelocity(toBt(v));
  if (glm::dot(v, v) > 0.0f) b->rb->activate(true);
}
glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}
glm::vec3 PhysicsWorld::pointVelocity(BodyId id, glm::vec3 p) const {
  const BodyRec* b = impl_->body(id);
  if (!b) return glm::vec3(0.0f);
  // Despite its name, getVelocityInLocalPoint wants an offset from the centre of mass in world
  // axes and returns v + w x rel. Spinning at (0, 0, 2), a point 3 units along x moves at (0, 6,
  // 0).
  btVector3 rel = toBt(p) - b->rb->getCenterOfMassPosition();
  return toGlm(b->rb->getVelocityInLocalPoint(rel));
}

void PhysicsWorld::setCenterOfMass(BodyId id, glm::vec3 local) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(local)) {
    log::warn("physics: body '{}': centre of mass is not finite; ignored", b->name);
    return;
  }
  // The pivot stays where it is while the centre moves.
  b->comPinned = true;
  b->pinnedCom = local;
  w.rebuildBody(id.index);
}
void PhysicsWorld::resetCenterOfMass(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  // The rebuild goes back to the volume-weighted centre.
  b->comPinned = false;
  impl_->rebuildBody(id.index);
}
glm::vec3 PhysicsWorld::centerOfMass(BodyId id) const {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return glm::vec3(0.0f);
  // Even this const query may rebuild the body, so that collider changes not yet flushed show in
  // the answer.
  if (b->shapeDirty) w.rebuildBody(id.index);
  return b->com;
}
glm::vec3 PhysicsWorld::worldCenterOfMass(BodyId id) const {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return glm::vec3(0.0f);
  if (b->shapeDirty) w.rebuildBody(id.index);
  return toGlm(b->rb->getCenterOfMassPosition());
}
glm::vec3 PhysicsWorld::inertiaTensor(BodyId id) const {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return glm::vec3(0.0f);
  if (b->shapeDirty) w.rebuildBody(id.index);
  // The diagonal kept in the record, so a kinematic body reports it too, although Bullet was given
  // zero.
  return b->inertia;
}

void PhysicsWorld::addSpringPull(BodyId target, const SpringPull& pull) {
  Impl& w = *impl_;
  BodyRec* t = w.body(target);
  BodyRec* p = w.body(pull.probe);
  if (!t || !p || t->kinematic || w.stepping) return;
  // maxStretch is tested for NaN alone, so infinity is allowed.
  if (!finite(pull.anchor) || !finite(pull.goal) || !std::isfinite(pull.stiffness) || !std::isfinite(pull.damping) ||
      !std::isfinite(pull.scale) || std::isnan(pull.maxStretch)) {
    log::warn("physics: body '{}': spring pull is not finite; ignored", t->name);
    return;
  }
  // The vector's reserved capacity is the limit; pulls beyond it are dropped.
  if (w.pulls.size() == w.pulls.capacity()) {  // never allocates on the way to a step
    log::warn("physics: body '{}': more than {} spring pulls in one step; ignored", t->name, w.pulls.size());
    return;
  }
  w.pulls.push_back({target, pull});
  t->rb->activate(true);
}

void PhysicsWorld::addBrake(BodyId id, float deceleration, float angularDeceleration) {
  BodyRec* b = impl_->body(id);
  if (!b || b->kinematic || impl_->stepping) return;
  if (!std::isfinite(deceleration) || !std::isfinite(angularDeceleration)) {
    log::warn("physics: body '{}': brake is not finite; ignored", b->name);
    return;
  }
  // Brakes do not add up: the strongest wins, so 3, 5 and then 2 leave 5. A negative value cannot
  // lower the one already held.
  b->brake = std::max(b->brake, deceleration);
  b->angularBrake = std::max(b->angularBrake, angularDeceleration);
}

// Adds to the record instead of changing the velocity: accel collects rates, dv one-off velocity
// changes. For mass 2, a Force of 10 adds 5 to accel and an Impulse of 10 adds 5 to dv. An unknown
// mode returns before pending is set.
void PhysicsWorld::addForce(BodyId id, glm::vec3 f, ForceMode mode) {
  BodyRec* b = impl_->body(id);
  if (!b) return;
  if (!finite(f)) {
    log::warn("physics: body '{}': force is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  switch (mode) {
    case ForceMode::Force:
      b->accel += f / b->mass;
      break;
    case ForceMode::Acceleration:
      b->accel += f;
      break;
    case ForceMode::Impulse:
      b->dv += f / b->mass;
      break;
    case ForceMode::VelocityChange:
      b->dv += f;
      break;
    default:
      log::warn("physics: body '{}': unknown force mode {}; ignored", b->name, int(mode));
      return;
  }
  b->pending = true;
  b->rb->activate(true);
}

void PhysicsWorld::addTorque(BodyId id, glm::vec3 t, ForceMode mode) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(t)) {
    log::warn("physics: body '{}': torque is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  // The inverse inertia used below would be out of date if colliders had changed.
  if (b->shapeDirty) w.rebuildBody(id.index);
  // The torque is in world axes, so the world-space tensor is used. Acceleration and
  // VelocityChange skip it and act the same whatever the inertia.
  auto inverseInertia = [&](glm::vec3 v) { return toGlm(b->rb->getInvInertiaTensorWorld() * toBt(v)); };
  switch (mode) {
    case ForceMode::Force:
      b->angAccel += inverseInertia(t);
      break;
    case ForceMode::Acceleration:
      b->angAccel += t;
      break;
    case ForceMode::Impulse:
      b->dw += inverseInertia(t);
      break;
    case ForceMode::VelocityChange:
      b->dw += t;
      break;
    default:
      log::warn("physics: body '{}': unknown force mode {}; ignored", b->name, int(mode));
      return;
  }
  b->pending = true;
  b->rb->activate(true);
}

void PhysicsWorld::addForceAtPosition(BodyId id, glm::vec3 f, glm::vec3 p, ForceMode mode) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(f) || !finite(p)) {
    log::warn("physics: body '{}': force or point is not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  // Done before the lever arm is measured, since a rebuild can move the centre of mass.
  if (b->shapeDirty) w.rebuildBody(id.index);
  glm::vec3 r = p - toGlm(b->rb->getCenterOfMassPosition());
  addForce(id, f, mode);
  // A force of (10, 0, 0) applied 1 unit above the centre gives the torque (0, 0, -10). In the
  // modes that ignore mass, the same cross product is taken directly as an angular change.
  addTorque(id, glm::cross(r, f), mode);
}

// Pushes at the centre of mass, so it adds no spin.
void PhysicsWorld::addExplosionForce(BodyId id, float strength, glm::vec3 centre, float radius, float upwards,
                                     ForceMode mode) {
  Impl& w = *impl_;
  BodyRec* b = w.body(id);
  if (!b) return;
  if (!finite(strength) || !finite(centre) || !finite(radius) || !finite(upwards)) {
    log::warn("physics: body '{}': explosion values are not finite; ignored", b->name);
    return;
  }
  if (b->kinematic) return;
  if (b->shapeDirty) w.rebuildBody(id.index);
  glm::vec3 com = toGlm(b->rb->getCenterOfMassPosition());
  float dist = glm::length(com - centre);
  radius = std::abs(radius);
  if (radius > 0.0f && dist > radius) return;
  // Falls off linearly: at distance 4 of radius 10 the strength is 0.6. A radius of 0 means no
  // limit and full strength everywhere.
  float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  // Lowering the centre tilts the push upwards but leaves the falloff alone. For a body 4 units
  // away along x at the same height, upwards = 3 gives (4, 3, 0) / 5 = (0.8, 0.6, 0).
  glm::vec3 dir = com - (centre - glm::vec3(0.0f, upwards, 0.0f));
  float len = glm::length(dir);
  // A body right at the lowered centre has no direction to take, so it is pushed straight up.
  dir = len > 0.00001f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
  addForce(id, dir * (strength * falloff), mode);
}

void PhysicsWorld::sleep(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (!b || b->kinematic) return;
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  // Gathered forces are dropped along with the velocity, so none of them acts on the body once it
  // sleeps.
  b->dv = b->accel = b->dw = b->angAccel = glm::vec3(0.0f);
  b->pending = false;
  b->rb->setActivationState(ISLAND_SLEEPING);
}
void PhysicsWorld::wakeUp(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (b) b->rb->activate(true);
}
bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}
uint64_t PhysicsWorld::bodyUser(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->user : 0;
}
void PhysicsWorld::setBodyUser(BodyId id, uint64_t user) {
  if (BodyRec* b = impl_->body(id)) b->user = user;
}

}  // namespace rf
