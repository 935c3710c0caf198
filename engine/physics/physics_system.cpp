/*
 * Carries state between the scene's physics components and the simulated world, and turns the
 * world's events and query results back into component pointers. A fixed step copies transforms
 * and settings in, steps the world, writes the resulting poses out and only then runs the
 * callbacks, so behaviours see the new transforms. Transform versions recorded after its own
 * writes let the system tell moves made by game code from its own. Between steps, render writes
 * drawing poses into the transforms and endFrame puts the simulated ones back. Pointers from the
 * world are checked against the live registry before use.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/profile.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/physics.h"
#include "engine/physics/internal/registry.h"
#include "engine/physics/rigidbody.h"

namespace rf {

namespace {

// Number of ancestors: 0 for a root, 2 for a grandchild. Sorting by it puts parents before their
// children.
int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

bool receives(GameObject* g) { return g && g->activeInHierarchy() && !g->destroyPending(); }

// The object is checked once, before the loop, but each component just before its call, so one
// marked for destruction by an earlier callback is passed over. The size is read anew each round,
// so components appended by a callback are called too.
template <class F>
void forEachReceiver(GameObject* g, F&& fn) {
  if (!receives(g)) return;
  // By index: a callback may add components to the object.
  for (size_t i = 0; i < g->components().size(); ++i) {
    Component* c = g->components()[i].get();
    if (!c->destroyPending()) fn(c);
  }
}

}  // namespace

// ---- live component registry (events may outlive an immediate destroy)

namespace physics_registry {
namespace {
// A function-local static is built on first use, so registration does not depend on the order in
// which globals are initialised.
std::unordered_set<const void*>& live() {
  static std::unordered_set<const void*> s;
  return s;
}
}  // namespace
void add(const void* p) { live().insert(p); }
void remove(const void* p) { live().erase(p); }
// Looks up the address without dereferencing it, so it may be asked about a pointer whose object
// is already gone. Null is never alive.
bool alive(const void* p) { return p && live().count(p) != 0; }
}  // namespace physics_registry

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

// The body wins over the collider: a hit on a child part of a body gives the transform of the
// body's object.
Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

// ---- the system

PhysicsSystem::PhysicsSystem() {
  // Behaviours have no hook for a lasting contact.
  world_.setReportContactStay(false);
  bodies_.reserve(64);
  colliders_.reserve(128);
}

PhysicsSystem::~PhysicsSystem() {
  // Components outliving the system (engine teardown) must not call back.
  for (Rigidbody* rb : bodies_) rb->system_ = nullptr, rb->id_ = {};
  for (Collider* c : colliders_) c->system_ = nullptr, c->id_ = {}, c->body_ = nullptr;
  for (ConfigurableJoint* j : joints_) j->system_ = nullptr, j->id_ = {};
  for (ConstantForce* f : forces_) f->system_ = nullptr;
}

PhysicsSystem& PhysicsSystem::get() { return Engine::current().system<PhysicsSystem>(); }
// Gives null when there is no engine, where get() needs a current one.
PhysicsSystem* PhysicsSystem::find() {
  Engine* e = Engine::currentOrNull();
  return e ? e->findSystem<PhysicsSystem>() : nullptr;
}

// Adding the same body twice keeps one entry; the sort is requested either way, as parent links of
// other bodies may change.
void PhysicsSystem::addBody(Rigidbody* rb) {
  if (std::find(bodies_.begin(), bodies_.end(), rb) == bodies_.end()) bodies_.push_back(rb);
  bodiesUnsorted_ = true;
}
void PhysicsSystem::removeBody(Rigidbody* rb) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
  bodiesUnsorted_ = true;  // children may name it as their parent body
}
void PhysicsSystem::addCollider(Collider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
void PhysicsSystem::removeCollider(Collider* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}
void PhysicsSystem::addJoint(ConfigurableJoint* j) {
  if (std::find(joints_.begin(), joints_.end(), j) == joints_.end()) joints_.push_back(j);
}
void PhysicsSystem::removeJoint(ConfigurableJoint* j) {
  joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}
void PhysicsSystem::addConstantForce(ConstantForce* f) {
  if (std::find(forces_.begin(), forces_.end(), f) == forces_.end()) forces_.push_back(f);
}
void PhysicsSystem::removeConstantForce(ConstantForce* f) {
  forces_.erase(std::remove(forces_.begin(), forces_.end(), f), forces_.end());
}

// Covers the colliders on root itself and on everything below it; a null root does nothing.
void PhysicsSystem::rebindColliders(GameObject* root) {
  if (!root) return;
  // Only colliders in the simulation; inactive ones bind when enabled.
  for (Collider* c : colliders_)
    if (c->id_ && (c->gameObject() == root || c->transform().isChildOf(&root->transform()))) c->bind();
}

// The comparison is exact and includes t itself: one scale other than 1 anywhere up the chain
// makes writePose take the general path.
static bool unitScaleChain(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p->localScale() != vec3(1.0f)) return false;
  return true;
}

// Refreshes what the per-step loops read without walking the hierarchy, then orders bodies by
// depth, so depths 2, 0, 1 become 0, 1, 2. Only the direct parent is looked at for parentBody_:
// with a plain object in between, the link stays null. The stable sort keeps bodies of equal depth
// in their former order.
void PhysicsSystem::sortBodies() {
  for (Rigidbody* rb : bodies_) {
    rb->depth_ = depthOf(rb->transform());
    rb->seenParent_ = rb->transform().parent();
    rb->unitScale_ = unitScaleChain(rb->transform());
    rb->parentBody_ = nullptr;
    if (Transform* p = rb->transform().parent())
      if (auto* prb = p->gameObject()->getComponent<Rigidbody>(); prb && prb->handle()) rb->parentBody_ = prb;
  }
  std::stable_sort(bodies_.begin(), bodies_.end(),
                   [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
  bodiesUnsorted_ = false;
}

// The cursors are positions in the world's event lists, so they must not outlive the state those
// lists belonged to.
void PhysicsSystem::sceneStarting() {
  world_.startAfresh();
  contactCursor_ = 0;
  triggerCursor_ = 0;
}

void PhysicsSystem::fixedStep(float dt) {
  PROFILE_SCOPE("physics");
  if (dt != world_.fixedDeltaTime()) world_.setFixedDeltaTime(dt);
  {
    PROFILE_SCOPE("physics sync in");
    syncIn();
  }
  {
    PROFILE_SCOPE("physics step");
    world_.step();
  }
  contactCursor_ = 0;
  triggerCursor_ = 0;
  {
    PROFILE_SCOPE("physics sync out");
    syncOut();
  }
  deliver();
}

// The order carries data: bodies are handled before colliders because the collider loop reads
// movedByUser_, which the body loop sets for this step.
void PhysicsSystem::syncIn() {
  for (ConstantForce* f : forces_) f->apply();
  for (ConfigurableJoint* j : joints_) {
    // A joint is rebuilt when its own handle or a body it was made with is no longer valid. An
    // empty second handle alone does not make it stale. If creation fails and the handle stays
    // empty, the joint counts as stale again and is retried next step.
    bool stale = !j->id_ || !world_.valid(j->id_) || !world_.valid(j->madeWith_[0]) ||
                 (j->madeWith_[1] && !world_.valid(j->madeWith_[1]));
    if (stale) {
      j->release();
      j->tryCreate();
      continue;
    }
    // Limits written through reflection take effect here.
    JointLimits l = j->limits();
    // Compared with the limits last applied, so an unchanged joint costs only this test.
    const JointLimits& a = j->appliedLimits_;
    if (l.linear != a.linear || l.angular != a.angular || l.linearLimit != a.linearLimit ||
        l.lowAngularXLimit != a.lowAngularXLimit || l.highAngularXLimit != a.highAngularXLimit ||
        l.angularYLimit != a.angularYLimit || l.angularZLimit != a.angularZLimit)
      j->applyLimits();
  }

  // Reparenting is found by comparing each parent with the one cached at the last sort. This must
  // come before the loop below, since writing poses out relies on the order and the parent links.
  for (Rigidbody* rb : bodies_)
    if (rb->transform().parent() != rb->seenParent_) bodiesUnsorted_ = true;
  if (bodiesUnsorted_) sortBodies();

  for (Rigidbody* rb : bodies_) {
    if (!rb->id_) continue;
    rb->applySettings();
    // Keeps the previous step's result before syncOut overwrites pose_, so both ends of the motion
    // are available for drawing.
    rb->prevPose_ = rb->pose_;
    uint64_t v = rb->transform().version();
    // seenVersion_ was taken after the system's own last write; any other number now means game
    // code touched the transform since.
    rb->movedByUser_ = v != rb->seenVersion_;
    if (rb->movedByUser_) rb->unitScale_ = unitScaleChain(rb->transform());
    // An explicitly requested move takes precedence over a changed transform. The request stays
    // pending until syncOut clears it.
    if (rb->pendingMove_) {
      world_.moveKinematic(rb->id_, Pose{rb->movePosition_, rb->moveRotation_});
    } else if (rb->movedByUser_) {
      Pose p{rb->transform().position(), rb->transform().rotation()};
      // A kinematic body is moved to the new pose as a motion, whereas a dynamic one is put there
      // outright.
      if (rb->isKinematic_)
        world_.moveKinematic(rb->id_, p);
      else
        world_.teleportBody(rb->id_, p);
      rb->prevPose_ = p;  // a teleport is not drawn as motion
    }
    // Before its first syncOut a body has no pose_ from a step, so the starting pose is read from
    // the world.
    if (!rb->stepped_) rb->prevPose_ = world_.bodyPose(rb->id_);
  }

  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    if (!c->id_) continue;
    GameObject* g = c->gameObject();
    if (g->layer() != c->layer_) {
      c->layer_ = g->layer();
      world_.setColliderLayer(c->id_, c->layer_);
    }
    if (c->isTrigger_ != c->trigger_) c->setIsTrigger(c->isTrigger_);
    // Friction and bounciness are compared with the values last sent, so the world is told only of
    // changes.
    if (c->friction_ != c->appliedFriction_ || c->bounciness_ != c->appliedBounciness_) {
      world_.setColliderMaterial(c->id_, PhysicsMaterial{c->friction_, c->bounciness_});
      c->appliedFriction_ = c->friction_;
      c->appliedBounciness_ = c->bounciness_;
    }
    bool shapeCheck = c->sizeDirty();
    Rigidbody* rb = c->body_;
    // A collider on the body's own object is carried by the body and needs no pose of its own
    // here.
    if (!rb || rb->gameObject() != g) {
      // Static or a child part of an ancestor's body: follow its own transform.
      uint64_t v = c->transform().version();
      if (v != c->seenVersion_) {
        c->seenVersion_ = v;
        // A changed version can also mean a new place in the hierarchy. If the collider now
        // belongs to another body it is bound afresh; otherwise updating its relative pose is
        // enough.
        if (c->findBody() != rb) {
          c->bind();
        } else {
          Pose p = c->poseRelativeToBody();
          Pose old = world_.colliderPose(c->id_);
          // q and -q are the same rotation, hence the absolute dot product. A dot of 1 - 1e-6
          // corresponds to a turn of about 0.16 degrees; smaller turns and shifts up to 1e-5 do
          // not touch the shape.
          if (glm::length(p.position - old.position) > 1e-5f ||
              std::abs(glm::dot(p.rotation, old.rotation)) < 1.0f - 1e-6f)
            world_.setColliderPose(c->id_, p);
          shapeCheck = true;
        }
      }
    } else if (rb->movedByUser_) {
      shapeCheck = true;
    }
    // The handle is tested again because bind above may have changed it. Scale is compared by
    // magnitude, so a mirrored axis of -2 counts as 2, and the shape is refreshed only when scale
    // or size really differ.
    if (shapeCheck && c->id_) {
      vec3 s = glm::abs(c->transform().lossyScale());
      if (s != c->scale_ || c->sizeDirty()) c->refreshShape();
    }
  }
}

void PhysicsSystem::syncOut() {
  // Parents come first, so a child's parent pose is known here without
  // walking the hierarchy (when nothing on the way is scaled).
  for (Rigidbody* rb : bodies_) {
    if (!rb->id_) continue;
    rb->pose_ = world_.bodyPose(rb->id_);
    rb->stepped_ = true;
    // A kinematic body without a requested move is led by its transform, so nothing is written
    // back. Its pose_ is still updated above, because children are placed relative to it.
    if (rb->isKinematic_ && !rb->pendingMove_) continue;
    rb->pendingMove_ = false;
    writePose(rb, rb->pose_, rb->parentBody_ ? &rb->parentBody_->pose_ : nullptr);
  }
  // Versions are recorded only after all poses are written: writing a parent also moves the
  // objects under it, and a number taken earlier would look like a move by game code.
  for (Rigidbody* rb : bodies_) rb->seenVersion_ = rb->transform().version();
  // Colliders on child objects moved along with their body, so that change is marked as seen.
  // Colliders without a body are left out and keep any change for the next syncIn.
  for (Collider* c : colliders_)
    if (c->body_ && c->body_->gameObject() != c->gameObject()) c->seenVersion_ = c->transform().version();
}

// Writes a world pose by the cheapest valid route. A root takes it directly. Under a parent body
// with no scaling, the local pose comes from the parent's pose: parent at (1,0,0) unrotated and
// body at (3,0,0) gives local (2,0,0). The depth test ensures the parent was handled earlier in
// the sorted list. Everything else goes through the transform's own world setter, which accounts
// for scale and plain objects in between.
void PhysicsSystem::writePose(Rigidbody* rb, const Pose& p, const Pose* parentPose) {
  Transform& t = rb->transform();
  Rigidbody* parent = rb->parentBody_;
  if (!t.parent()) {
    t.setLocalPosition(p.position);
    t.setLocalRotation(p.rotation);
  } else if (parentPose && parent->id_ && rb->unitScale_ && parent->depth_ < rb->depth_) {
    quat inv = glm::inverse(parentPose->rotation);
    t.setLocalPosition(inv * (p.position - parentPose->position));
    t.setLocalRotation(inv * p.rotation);
  } else {
    t.setPositionAndRotation(p.position, p.rotation);
  }
}

void PhysicsSystem::render() {
  // Parents first: a child's drawn pose is written relative to its parent's drawn pose.
  interpolating_ = false;
  // Must be noted before any pose is written below, as drawing poses change the versions of child
  // objects. endFrame uses it to tell colliders moved only by drawing from those game code had
  // already moved.
  for (Collider* c : colliders_)
    c->cleanBeforeDraw_ =
        c->body_ && c->body_->gameObject() != c->gameObject() && c->transform().version() == c->seenVersion_;
  for (Rigidbody* rb : bodies_) {
    rb->drawnBetween_ = false;
    if (!rb->id_ || !rb->stepped_ || rb->isKinematic_) continue;
    // A transform moved by game code since the step is drawn where it was put.
    if (rb->transform().version() != rb->seenVersion_) continue;
    rb->drawnPose_ = rb->renderPose();
    Rigidbody* parent = rb->parentBody_;
    // If the parent was skipped, as a kinematic one is, its simulated pose is the reference
    // instead of a drawn one.
    writePose(rb, rb->drawnPose_,
              parent && parent->drawnBetween_ ? &parent->drawnPose_ : (parent ? &parent->pose_ : nullptr));
    rb->drawnBetween_ = true;
    interpolating_ = true;
  }
}

// Puts the simulated poses back after drawing; otherwise the next syncIn would start from
// in-between poses. Does nothing when render moved no body.
void PhysicsSystem::endFrame() {
  if (!interpolating_) return;
  interpolating_ = false;
  for (Rigidbody* rb : bodies_) {
    if (!rb->drawnBetween_ || !rb->id_) continue;
    writePose(rb, rb->pose_, rb->parentBody_ ? &rb->parentBody_->pose_ : nullptr);
  }
  // Only what this system moved is marked seen: moves made by game code still teleport.
  for (Rigidbody* rb : bodies_) {
    if (rb->drawnBetween_) rb->seenVersion_ = rb->transform().version();
    rb->drawnBetween_ = false;
  }
  // A collider that was clean before drawing has changed only through its body's drawn motion, so
  // the new version is marked as seen.
  for (Collider* c : colliders_)
    if (c->cleanBeforeDraw_) c->seenVersion_ = c->transform().version();
}

// Called from within a callback it returns at once, because the running deliver rereads the list
// sizes and reaches the new events itself. While unloading, the cursors jump to the end of the
// lists, so waiting events are dropped without a call.
void PhysicsSystem::flushEvents() {
  if (dispatching_ || unloading_) {
    if (unloading_ && !dispatching_) {
      contactCursor_ = world_.contactEvents().size();
      triggerCursor_ = world_.triggerEvents().size();
    }
    return;
  }
  deliver();
}

void PhysicsSystem::deliver() {
  PROFILE_SCOPE("physics events");
  dispatching_ = true;
  using physics_registry::alive;
  // Callbacks may add events to either list, so passes repeat until one finds both empty. A
  // trigger event raised by a collision callback, for instance, is delivered in the next pass.
  for (;;) {
    bool any = false;
    // Trigger callbacks first, then collisions, as behaviours expect.
    while (triggerCursor_ < world_.triggerEvents().size()) {
      // Taken by value, with the cursor advanced first: a callback may make the list grow and move
      // its storage, and the event must not be delivered twice.
      TriggerEvent e = world_.triggerEvents()[triggerCursor_++];
      any = true;
      auto* ca = reinterpret_cast<Collider*>(e.userA);
      auto* cb = reinterpret_cast<Collider*>(e.userB);
      // The user values are plain addresses, and an earlier callback may have destroyed either
      // collider, so they are tested before being dereferenced.
      if (!alive(ca) || !alive(cb)) continue;
      auto send = [&](Collider* self, Collider* other) {
        auto call = [&](Component* c) {
          switch (e.phase) {
            case ContactPhase::Begin:
              c->onTriggerEnter(*other);
              break;
            case ContactPhase::Stay:
              c->onTriggerStay(*other);
              break;
            case ContactPhase::End:
              c->onTriggerExit(*other);
              break;
          }
        };
        GameObject* own = self->gameObject();
        forEachReceiver(own, call);
        // With a collider on a child object, the body's object is told as well; the comparison
        // below stops an object holding both from being told twice.
        Rigidbody* body = self->body_ && alive(self->body_) ? self->body_ : nullptr;
        if (body && body->gameObject() != own) forEachReceiver(body->gameObject(), call);
      };
      send(ca, cb);
      // The first side's callbacks may have destroyed either collider, so both are tested again.
      if (alive(ca) && alive(cb)) send(cb, ca);
    }
    while (contactCursor_ < world_.contactEvents().size()) {
      ContactEvent e = world_.contactEvents()[contactCursor_++];
      any = true;
      if (e.phase == ContactPhase::Stay) continue;
      auto* ca = reinterpret_cast<Collider*>(e.userA);
      auto* cb = reinterpret_cast<Collider*>(e.userB);
      if (!alive(ca) || !alive(cb)) continue;
      auto* ra = reinterpret_cast<Rigidbody*>(e.bodyUserA);
      auto* rbb = reinterpret_cast<Rigidbody*>(e.bodyUserB);
      // A dead body does not cancel the event: the collision is still reported, with the
      // collider's own object standing in for the body's.
      if (!alive(ra)) ra = nullptr;
      if (!alive(rbb)) rbb = nullptr;
      bool begin = e.phase == ContactPhase::Begin;
      auto send = [&](Collider* self, Rigidbody* selfBody, Collider* other, Rigidbody* otherBody,
                      float sign) {
        Collision col;
        col.collider = other;
        col.rigidbody = otherBody;
        col.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
        col.thisCollider = self;
        // Impulse and normals are stored as seen from the first collider and flipped for the
        // second: a normal of (0,1,0) reaches the other side as (0,-1,0).
        col.impulse = e.impulse * sign;
        col.contactCount = e.pointCount;
        for (int k = 0; k < e.pointCount; ++k) {
          col.contacts[size_t(k)] = e.points[size_t(k)];
          col.contacts[size_t(k)].normal *= sign;
        }
        auto call = [&](Component* c) { begin ? c->onCollisionEnter(col) : c->onCollisionExit(col); };
        GameObject* own = self->gameObject();
        forEachReceiver(own, call);
        if (selfBody && selfBody->gameObject() != own) forEachReceiver(selfBody->gameObject(), call);
      };
      send(ca, ra, cb, rbb, 1.0f);
      if (alive(ca) && alive(cb)) send(cb, rbb, ca, ra, -1.0f);
    }
    if (!any) break;
  }
  dispatching_ = false;
}

// ---- Physics statics

vec3 Physics::gravity() { return PhysicsSystem::get().world().gravity(); }
void Physics::setGravity(const vec3& g) { PhysicsSystem::get().world().setGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsSystem::get().world().queriesHitTriggers(); }
void Physics::setQueriesHitTriggers(bool hit) { PhysicsSystem::get().world().setQueriesHitTriggers(hit); }

std::vector<Collider*> Physics::overlapSphere(const vec3& centre, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
  std::vector<Collider*> out;
  overlapSphere(centre, radius, out, layerMask, triggers);
  return out;
}

int Physics::overlapSphere(const vec3& centre, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                           QueryTriggers triggers) {
  // Kept between calls for its capacity, one per thread; the world's query empties it before
  // filling.
  static thread_local std::vector<ColliderId> ids;
  out.clear();
  PhysicsWorld& w = PhysicsSystem::get().world();
  w.overlapSphere(centre, radius, ids, layerMask, triggers);
  // Handles whose component is gone are left out, so the count can be lower than the world's. The
  // order of the world's result is kept.
  for (ColliderId id : ids)
    if (auto* c = reinterpret_cast<Collider*>(w.colliderUser(id)); physics_registry::alive(c))
      out.push_back(c);
  return static_cast<int>(out.size());
}

bool Physics::raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
  hit = RaycastHit{};
  RayHit h;
  if (!PhysicsSystem::get().world().raycast(origin, direction, h, maxDistance, layerMask, triggers))
    return false;
  auto* c = reinterpret_cast<Collider*>(h.colliderUser);
  // The hit is filled only after this test, so on every false return the caller gets an empty one.
  if (!physics_registry::alive(c)) return false;
  auto* rb = reinterpret_cast<Rigidbody*>(h.bodyUser);
  hit.collider = c;
  hit.rigidbody = physics_registry::alive(rb) ? rb : nullptr;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  return true;
}

bool Physics::raycast(const vec3& origin, const vec3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

// Does nothing unless both colliders are in the simulation. Changing the pair may raise events at
// once, so they are flushed here instead of waiting for a later step; inside a callback the
// running delivery takes them.
void Physics::ignoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || !a->handle() || !b->handle()) return;
  PhysicsSystem& s = PhysicsSystem::get();
  s.world().setIgnoreCollision(a->handle(), b->handle(), ignore);
  s.flushEvents();
}

// Answers false for a null collider or one with no handle, as the world holds the setting by
// handle.
bool Physics::getIgnoreCollision(Collider* a, Collider* b) {
  if (!a || !b || !a->handle() || !b->handle()) return false;
  return PhysicsSystem::get().world().isIgnoringCollision(a->handle(), b->handle());
}

// ---- registration

void registerPhysicsTypes() {
  registerType<Rigidbody>("Rigidbody");
  registerType<BoxCollider>("BoxCollider");
  registerType<SphereCollider>("SphereCollider");
  registerType<CapsuleCollider>("CapsuleCollider");
  registerType<MeshCollider>("MeshCollider");
  registerType<ConfigurableJoint>("ConfigurableJoint");
  registerType<ConstantForce>("ConstantForce");
}

}  // namespace rf
