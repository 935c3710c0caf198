// Colliders: their own collision objects (static colliders and triggers), triggers
// riding on bodies, and the collider half of PhysicsWorld.
#include "engine/physics/physics_world.h"

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/world_helpers.h"

namespace rf {

using namespace physics_detail;

// Keeps each collider's record and what Bullet simulates in agreement. A solid collider on a body
// is part of that body's shape and has no collision object of its own; a collider without a body,
// or a trigger riding on one, gets a separate object. Changing the shape, body or trigger flag
// runs detach, edits the record, then runs attach, because detach must still find the old body and
// attach files the collider by its new state. Creation ends in the same attach. Structural changes
// are refused while a step is running.
void PhysicsWorld::Impl::addColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (!c.enabled || c.inWorld) return;
  if (c.body != kNone && !c.trigger) return;  // part of its body's shape
  // The object is made on first use and kept when it leaves the world, so every setting below is
  // written again: the trigger flag or body may have changed since.
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = c.object.get();
  o->setCollisionShape(c.shape.get());
  o->setUserIndex(int(slot));
  // The first index leads from the Bullet object back to its record; collectPairs skips objects
  // whose second index is 0.
  o->setUserIndex2(kColliderObject);
  o->setFriction(c.material.friction);
  o->setRestitution(c.material.bounciness);
  int flags = 0;
  // Bullet still finds contacts for such an object but does not push anything apart. collectPairs
  // reads this same flag to tell trigger pairs from solid ones.
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= (c.body == kNone) ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  o->setCollisionFlags(flags);
  // The shape and flags are in place before the object enters the world, which files it by its
  // bounds at this transform.
  o->setWorldTransform(colliderWorld(c));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  int group, mask;
  if (c.body != kNone) {
    group = kGroupBodyTrigger;
    // Bullet pairs two objects only if each one's group is in the other's mask, so these masks
    // must agree both ways. A static trigger leaves out kGroupStatic, so it never reports level
    // geometry, but it does meet triggers on bodies.
    mask = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupBodyTrigger | kGroupStaticTrigger;
    o->forceActivationState(DISABLE_DEACTIVATION);
  } else if (c.trigger) {
    group = kGroupStaticTrigger;
    mask = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
    o->forceActivationState(ISLAND_SLEEPING);
  } else {
    group = kGroupStatic;
    mask = kGroupDynamic | kGroupBodyTrigger;
    o->forceActivationState(ISLAND_SLEEPING);
  }
  world->addCollisionObject(o, group, mask);
  c.inWorld = true;
}

void PhysicsWorld::Impl::removeColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (!c.inWorld) return;
  // The object must still exist here, as the world holds only a raw pointer to it.
  world->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

void PhysicsWorld::Impl::syncBodyTriggers(const BodyRec& b) {
  if (b.triggers.empty()) return;
  btTransform pivot = bodyPivot(b);
  for (uint32_t cs : b.triggers) {
    ColliderRec& c = colliders[cs];
    // A trigger's pose is relative to the body's pivot, and Bullet does not move it along. With an
    // unrotated body at (5,0,0) and a pose of (0,2,0), the object goes to (5,2,0).
    if (c.inWorld) c.object->setWorldTransform(pivot * toBt(c.pose));
  }
}

// ---- colliders

namespace {

// Takes a collider out of the simulation (its body's shape or its own object),
// ending its pairs. Its record stays.
void detach(PhysicsWorld::Impl& w, uint32_t slot) {
  ColliderRec& c = w.colliders[slot];
  // Pairs end first, while the record still names its old body: emitPairEvent reads the body and
  // user values for the End event.
  w.endPairsOf(slot);
  if (c.body != kNone) {
    BodyRec& b = w.bodies[c.body];
    auto drop = [slot](std::vector<uint32_t>& v) { v.erase(std::remove(v.begin(), v.end(), slot), v.end()); };
    // A changed size means the slot was a solid. Dropping a trigger leaves the body's shape alone
    // and needs no rebuild.
    size_t before = b.solids.size();
    drop(b.solids);
    drop(b.triggers);
    // The body must stop using this shape before it can change or go away.
    if (b.solids.size() != before) w.rebuildBody(c.body);
  }
  w.removeColliderObject(slot);
}

// Puts an enabled collider back into the simulation.
void attach(PhysicsWorld::Impl& w, uint32_t slot) {
  ColliderRec& c = w.colliders[slot];
  // A disabled collider keeps its body and settings but enters no list; setColliderEnabled
  // attaches it later.
  if (!c.enabled) return;
  if (c.body != kNone && !c.trigger) {
    w.bodies[c.body].solids.push_back(slot);
    // Only marked here, not rebuilt, so several colliders can be added before the body's shape is
    // put together again.
    w.bodies[c.body].shapeDirty = true;
  } else {
    if (c.body != kNone) {
      w.bodies[c.body].triggers.push_back(slot);
      w.anyBodyTriggers = true;
    }
    w.addColliderObject(slot);
  }
  w.posesDirty = true;
}

}  // namespace

ColliderId PhysicsWorld::createCollider(const ColliderDesc& d, std::string_view name) {
  Impl& w = *impl_;
  if (w.stepping) {
    log::error("physics: collider '{}' created during a step; ignored", name);
    return {};
  }
  // Works on a copy so that bad fields can be replaced. An invalid shape refuses the whole
  // collider, while a bad pose, body, layer or material falls back to a default.
  ColliderDesc desc = d;
  if (!validShape(desc.shape, name)) return {};
  if (!finite(desc.pose)) {
    log::warn("physics: collider '{}': pose is not finite; using the origin", name);
    desc.pose = Pose{};
  }
  if (desc.body && !w.body(desc.body)) {
    log::warn("physics: collider '{}': body handle is stale; made static", name);
    desc.body = {};
  }
  if (desc.layer < 0 || desc.layer > 31) {
    log::warn("physics: collider '{}': layer {} is outside 0..31; using 0", name, desc.layer);
    desc.layer = 0;
  }
  if (!finite(desc.material.friction) || desc.material.friction < 0.0f || !finite(desc.material.bounciness) ||
      desc.material.bounciness < 0.0f) {
    log::warn("physics: collider '{}': material values must be >= 0; using defaults", name);
    desc.material = PhysicsMaterial{};
  }
  const uint32_t slot = claimSlot(w.colliders, w.freeColliders);
  ColliderRec& c = w.colliders[slot];
  c.name = std::string(name);
  c.desc = desc.shape;
  c.shape = makeShape(c.desc, c.hullPoints, name);
  // A solid collider on a body has no object to carry its slot, so the shape carries it as well.
  c.shape->setUserIndex(int(slot));
  c.shape->setUserPointer(&w);
  c.pose = normalized(desc.pose);
  c.trigger = desc.isTrigger;
  c.enabled = desc.enabled;
  c.layer = desc.layer;
  c.material = desc.material;
  c.seq = w.nextSeq++;
  c.user = desc.user;
  c.body = desc.body ? desc.body.index : kNone;
  attach(w, slot);
  w.posesDirty = true;
  return ColliderId{slot, c.generation};
}


void PhysicsWorld::destroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || w.stepping) return;
  detach(w, id.index);
  // The ignores count equals the number of keys naming this collider, so the search stops once the
  // last is gone. With two ignored partners it ends right after the second erase.
  for (auto it = w.ignored.begin(); c->ignores > 0 && it != w.ignored.end();) {
    // A key holds one slot in its upper 32 bits and the other in its lower: 0x0000000300000007
    // gives a = 3 and b = 7.
    const uint32_t a = uint32_t(*it >> 32), b = uint32_t(*it);
    if (a == id.index || b == id.index) {
      w.colliders[a].ignores--;
      w.colliders[b].ignores--;
      it = w.ignored.erase(it);
    } else {
      ++it;
    }
  }
  // The object points at the shape, so it goes first.
  c->object.reset();
  c->shape.reset();
  c->hullPoints.clear();
  c->alive = false;
  // The next collider in this slot gets a handle different from the one just destroyed.
  c->generation++;
  w.freeColliders.push_back(id.index);
}

bool PhysicsWorld::valid(ColliderId id) const { return impl_->collider(id) != nullptr; }

void PhysicsWorld::setColliderShape(ColliderId id, const ShapeDesc& shape) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || w.stepping) return;
  // Checked before anything is taken apart, so a refused shape leaves the collider as it was.
  if (!validShape(shape, c->name)) return;
  // Pairs carry on if the new shape still touches (no End/Begin in between).
  std::vector<PairRec> kept;
  for (const PairRec& p : w.prevPairs)
    if (p.a == id.index || p.b == id.index) kept.push_back(p);
  // The pairs are lifted out before detach, whose endPairsOf would otherwise emit an End for each
  // of them.
  w.prevPairs.erase(std::remove_if(w.prevPairs.begin(), w.prevPairs.end(),
                                   [&](const PairRec& p) { return p.a == id.index || p.b == id.index; }),
                    w.prevPairs.end());
  detach(w, id.index);
  ShapeDesc d = shape;
  c->desc = d;
  // This frees the old shape. By now detach has taken it out of the body or the world.
  c->shape = makeShape(c->desc, c->hullPoints, c->name);
  c->shape->setUserIndex(int(id.index));
  c->shape->setUserPointer(&w);
  // A disabled collider may still own an object from earlier, which must not keep pointing at the
  // freed shape.
  if (c->object) c->object->setCollisionShape(c->shape.get());
  attach(w, id.index);
  w.prevPairs.insert(w.prevPairs.end(), kept.begin(), kept.end());
  // emitEvents walks prevPairs and curPairs side by side by key, so the list must be sorted again
  // after the append.
  std::sort(w.prevPairs.begin(), w.prevPairs.end(),
            [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
}

void PhysicsWorld::setColliderPose(ColliderId id, const Pose& pose) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c) return;
  if (!finite(pose)) {
    log::warn("physics: collider '{}': pose is not finite; ignored", c->name);
    return;
  }
  c->pose = normalized(pose);
  // A solid's pose is built into its body's shape, so the body needs a rebuild; a separate object
  // can simply be moved.
  if (c->body != kNone && !c->trigger) {
    if (c->enabled) w.bodies[c->body].shapeDirty = true;
  } else if (c->inWorld) {
    c->object->setWorldTransform(w.colliderWorld(*c));
  }
  w.posesDirty = true;
}

Pose PhysicsWorld::colliderPose(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->pose : Pose{};
}
Pose PhysicsWorld::colliderWorldPose(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? toPose(impl_->colliderWorld(*c)) : Pose{};
}

void PhysicsWorld::attachCollider(ColliderId id, BodyId body, const Pose& localPose) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || w.stepping) return;
  if (!finite(localPose)) {
    log::warn("physics: collider '{}': pose is not finite; ignored", c->name);
    return;
  }
  // An empty handle passes this test and means the collider leaves its body; only a non-empty
  // stale one is refused.
  if (body && !w.body(body)) {
    log::warn("physics: collider '{}': body handle is stale; ignored", c->name);
    return;
  }
  // Pairs of the collider carry on through the move.
  std::vector<PairRec> kept;
  for (const PairRec& p : w.prevPairs)
    if (p.a == id.index || p.b == id.index) kept.push_back(p);
  w.prevPairs.erase(std::remove_if(w.prevPairs.begin(), w.prevPairs.end(),
                                   [&](const PairRec& p) { return p.a == id.index || p.b == id.index; }),
                    w.prevPairs.end());
  detach(w, id.index);
  c->body = body ? body.index : kNone;
  c->pose = normalized(localPose);
  attach(w, id.index);
  for (const PairRec& p : kept) {
    uint32_t other = p.a == id.index ? p.b : p.a;
    // A collider never touches its own body.
    if (c->body != kNone && w.colliders[other].body == c->body) continue;
    w.prevPairs.push_back(p);
  }
  std::sort(w.prevPairs.begin(), w.prevPairs.end(),
            [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? impl_->bodyHandle(c->body) : BodyId{};
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  // Returning when nothing changes also keeps attach from listing the slot twice in its body.
  if (!c || c->enabled == enabled || w.stepping) return;
  if (!enabled) {
    detach(w, id.index);
    c->enabled = false;
  } else {
    // Set before attach, which does nothing for a disabled collider.
    c->enabled = true;
    attach(w, id.index);
  }
}
bool PhysicsWorld::colliderEnabled(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c && c->enabled;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c || c->trigger == trigger || w.stepping) return;
  // Unlike a shape change, this lets the pairs end; one that still touches begins again as the
  // other kind.
  detach(w, id.index);
  c->trigger = trigger;
  attach(w, id.index);
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c && c->trigger;
}
void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
  ColliderRec* c = impl_->collider(id);
  if (!c) return;
  if (layer < 0 || layer > 31) {
    log::warn("physics: collider '{}': layer {} is outside 0..31; ignored", c->name, layer);
    return;
  }
  c->layer = layer;
}
int PhysicsWorld::colliderLayer(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->layer : 0;
}
void PhysicsWorld::setColliderMaterial(ColliderId id, const PhysicsMaterial& m) {
  Impl& w = *impl_;
  ColliderRec* c = w.collider(id);
  if (!c) return;
  if (!finite(m.friction) || m.friction < 0.0f || !finite(m.bounciness) || m.bounciness < 0.0f) {
    log::warn("physics: collider '{}': friction {} / bounciness {} must be >= 0; ignored", c->name,
              m.friction, m.bounciness);
    return;
  }
  c->material = m;
  // Without an object there is nothing to update yet: addColliderObject copies the material from
  // the record.
  if (c->object) {
    c->object->setFriction(m.friction);
    c->object->setRestitution(m.bounciness);
  }
  if (c->body != kNone) {
    BodyRec& b = w.bodies[c->body];
    // The rigid body has a single friction and bounciness, and here only its first solid may set
    // them. With solids {4, 9}, a new material on 9 leaves the body's values alone.
    if (!b.solids.empty() && b.solids[0] == id.index) {
      b.rb->setFriction(m.friction);
      b.rb->setRestitution(m.bounciness);
    }
  }
}
PhysicsMaterial PhysicsWorld::colliderMaterial(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->material : PhysicsMaterial{};
}
uint64_t PhysicsWorld::colliderUser(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  return c ? c->user : 0;
}
void PhysicsWorld::setColliderUser(ColliderId id, uint64_t user) {
  if (ColliderRec* c = impl_->collider(id)) c->user = user;
}
std::pair<glm::vec3, glm::vec3> PhysicsWorld::colliderBounds(ColliderId id) const {
  const ColliderRec* c = impl_->collider(id);
  if (!c) return {glm::vec3(0.0f), glm::vec3(0.0f)};
  btVector3 mn, mx;
  c->shape->getAabb(impl_->colliderWorld(*c), mn, mx);
  return {toGlm(mn), toGlm(mx)};
}

void PhysicsWorld::setIgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
  Impl& w = *impl_;
  ColliderRec* ca = w.collider(a);
  ColliderRec* cb = w.collider(b);
  if (!ca || !cb || a == b) return;
  uint64_t key = pairKey(a.index, b.index);
  if (ignore) {
    // Ignoring a pair twice must not count twice, or destroyCollider would search on for keys that
    // do not exist.
    if (!w.ignored.insert(key).second) return;
    ca->ignores++;
    cb->ignores++;
    w.endPairsOf(a.index, b.index);
    // Contact points found earlier would otherwise still be there for collectPairs to gather.
    w.clearManifoldsBetween(w.objectOf(*ca), w.objectOf(*cb));
  } else {
    if (w.ignored.erase(key) == 0) return;
    ca->ignores--;
    cb->ignores--;
  }
  // A sleeping body would not notice the change, such as the floor under it no longer holding it.
  for (ColliderRec* c : {ca, cb})
    if (c->body != kNone) w.bodies[c->body].rb->activate(true);
}
bool PhysicsWorld::isIgnoringCollision(ColliderId a, ColliderId b) const {
  if (!impl_->collider(a) || !impl_->collider(b)) return false;
  return impl_->isIgnored(a.index, b.index);
}

}  // namespace rf
