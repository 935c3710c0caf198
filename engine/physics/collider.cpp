/*
 * Keeps each collider component mirrored by one collider in the physics world. Enabling registers
 * the component and calls bind, which finds the body, builds the shape from the subclass's
 * shapeDesc and creates the server collider; disabling runs unbind, which reverses this. Setters
 * store their value first and push it to the world only while id_ is set, so changes made while
 * disabled take effect at the next bind. The subclasses supply the scaled shape, the centre and a
 * copy of the last applied sizes, which reveals fields written without a setter.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/internal/registry.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"

namespace rf {

namespace {
float maxOf(float a, float b) { return a > b ? a : b; }
}  // namespace

// ---- Collider

Collider::~Collider() {
  // unbind clears system_, so this runs only for a collider that is still bound. The registry
  // entry is separate: it is made in onEnable, survives disabling and ends here.
  if (system_) system_->removeCollider(this);
  physics_registry::remove(this);
}

// While in the server the answer is the cached body_, the one bind last attached to; otherwise the
// hierarchy is searched on each call.
Rigidbody* Collider::attachedRigidbody() const { return id_ ? body_ : findBody(); }

Rigidbody* Collider::findBody() const {
  // The nearest body that is in the simulation, from this object upwards.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    GameObject* g = t->gameObject();
    for (auto& c : g->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(c.get());
      // A body without a handle or about to be destroyed is passed over and the climb goes on, so
      // a collider next to such a body can still join an ancestor's body.
      if (rb && rb->handle() && !rb->destroyPending()) return rb;
    }
  }
  return nullptr;
}

// Reads body_, so bind must assign that before calling this. Without a body the result is the
// world pose. Only the body's position and rotation are undone, not its scale: with an unrotated
// body at (0, 2, 0) and the collider's centre at world (1, 2, 0), the offset is (1, 0, 0) in world
// units.
Pose Collider::poseRelativeToBody() const {
  Pose world{transform().transformPoint(localCenter()), transform().rotation()};
  if (!body_) return world;
  const Transform& b = body_->transform();
  quat inv = glm::inverse(b.rotation());
  return Pose{inv * (world.position - b.position()), glm::normalize(inv * world.rotation)};
}

void Collider::onEnable() {
  physics_registry::add(this);
  system_ = &PhysicsSystem::get();
  system_->addCollider(this);
  // Must come last: bind returns at once while system_ is null.
  bind();
}

void Collider::onDisable() { unbind(); }

void Collider::bind() {
  if (!system_) return;
  PhysicsWorld& w = system_->world();
  Rigidbody* rb = findBody();
  // Nothing to do if the body is the same and the server agrees. The handle is compared too,
  // because the same Rigidbody component may by now own a different server body, and then the
  // collider has to be attached again.
  if (id_ && rb == body_ && (!rb || w.colliderBody(id_) == rb->handle())) return;
  body_ = rb;
  if (!id_) {
    scale_ = glm::abs(transform().lossyScale());
    // Record the sizes just before they are turned into a shape, so sizeDirty reports only later
    // changes.
    sizeApplied();
    ColliderDesc d;
    d.shape = shapeDesc(scale_);
    d.body = rb ? rb->handle() : BodyId{};
    d.pose = poseRelativeToBody();
    d.isTrigger = isTrigger_;
    d.layer = gameObject()->layer();
    d.material = PhysicsMaterial{friction_, bounciness_};
    d.user = reinterpret_cast<uint64_t>(this);
    id_ = w.createCollider(d, gameObject()->name());
    trigger_ = isTrigger_;
    layer_ = w.colliderLayer(id_);
    // Read the material back, so the fields and their applied copies hold what the server actually
    // stored.
    PhysicsMaterial m = w.colliderMaterial(id_);
    friction_ = appliedFriction_ = m.friction;
    bounciness_ = appliedBounciness_ = m.bounciness;
  } else {
    // An existing collider is moved to its new body, or made static with an empty BodyId, and
    // keeps its id. The pose is recomputed because it is relative to the body.
    w.attachCollider(id_, rb ? rb->handle() : BodyId{}, poseRelativeToBody());
  }
  seenVersion_ = transform().version();
}

void Collider::unbind() {
  if (!system_) return;
  // A local copy, since system_ may no longer be relied on once event callbacks have run.
  PhysicsSystem* s = system_;
  if (id_) {
    ColliderId id = id_;
    // Cleared before the events go out, so handle() is already null in callbacks and a nested
    // unbind cannot destroy the collider twice.
    id_ = {};
    // Ends its contacts and overlaps; the end events go out at once.
    s->world().destroyCollider(id);
    s->flushEvents();
  }
  body_ = nullptr;
  s->removeCollider(this);
  system_ = nullptr;
}

void Collider::shapeChanged() {
  if (id_) refreshShape();
}

void Collider::refreshShape() {
  if (!id_ || !system_) return;
  PhysicsWorld& w = system_->world();
  scale_ = glm::abs(transform().lossyScale());
  sizeApplied();
  w.setColliderShape(id_, shapeDesc(scale_));
  // The pose depends on the centre and the scale as well, so it is sent together with the shape.
  w.setColliderPose(id_, poseRelativeToBody());
}

void Collider::setIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  // trigger_ holds the value the server has; isTrigger_ can differ from it after a reflected
  // write, so the comparison is with trigger_.
  if (!id_ || trigger == trigger_) return;
  trigger_ = trigger;
  system_->world().setTrigger(id_, trigger);
  system_->flushEvents();
}

void Collider::setFriction(float f) {
  // NaN, infinity and negative values are refused and the old friction stays.
  if (!(std::isfinite(f) && f >= 0)) {
    log::warn("collider '{}': friction {} must be >= 0; ignored", gameObject() ? gameObject()->name() : "",
              f);
    return;
  }
  friction_ = f;
  if (id_) {
    // The world takes both material values in one call, so the unchanged bounciness goes along.
    system_->world().setColliderMaterial(id_, PhysicsMaterial{friction_, bounciness_});
    appliedFriction_ = f;
  }
}

void Collider::setBounciness(float b) {
  if (!(std::isfinite(b) && b >= 0)) {
    log::warn("collider '{}': bounciness {} must be >= 0; ignored", gameObject() ? gameObject()->name() : "",
              b);
    return;
  }
  bounciness_ = b;
  if (id_) {
    system_->world().setColliderMaterial(id_, PhysicsMaterial{friction_, bounciness_});
    appliedBounciness_ = b;
  }
}

Bounds Collider::bounds() const {
  if (!id_ || !system_) return Bounds{};
  auto [mn, mx] = system_->world().colliderBounds(id_);
  return Bounds{mn, mx};
}

// ---- BoxCollider

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
  reflectCommon(t);
  t.field("center", &BoxCollider::center_).field("size", &BoxCollider::size_);
}
void BoxCollider::setCenter(const vec3& c) {
  center_ = c;
  shapeChanged();
}
void BoxCollider::setSize(const vec3& s) {
  size_ = s;
  shapeChanged();
}
// The shape takes half extents: size (2, 1, 1) at scale (3, 1, 1) gives (3, 0.5, 0.5). The
// absolute value lets a negative size act like a positive one.
ShapeDesc BoxCollider::shapeDesc(const vec3& scale) const {
  return ShapeDesc::box(0.5f * glm::abs(size_) * scale);
}
bool BoxCollider::sizeDirty() const { return size_ != appliedSize_ || center_ != appliedCenter_; }
void BoxCollider::sizeApplied() {
  appliedSize_ = size_;
  appliedCenter_ = center_;
}

// ---- SphereCollider

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
  reflectCommon(t);
  t.field("center", &SphereCollider::center_).field("radius", &SphereCollider::radius_);
}
void SphereCollider::setCenter(const vec3& c) {
  center_ = c;
  shapeChanged();
}
void SphereCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}
// A sphere cannot stretch, so the largest scale axis wins: radius 0.5 at scale (1, 2, 3) becomes
// 1.5.
ShapeDesc SphereCollider::shapeDesc(const vec3& scale) const {
  return ShapeDesc::sphere(std::abs(radius_) * maxOf(scale.x, maxOf(scale.y, scale.z)));
}
bool SphereCollider::sizeDirty() const { return radius_ != appliedRadius_ || center_ != appliedCenter_; }
void SphereCollider::sizeApplied() {
  appliedRadius_ = radius_;
  appliedCenter_ = center_;
}

// ---- CapsuleCollider

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
  reflectCommon(t);
  t.field("center", &CapsuleCollider::center_)
      .field("radius", &CapsuleCollider::radius_)
      .field("height", &CapsuleCollider::height_)
      .field("direction", &CapsuleCollider::direction_);
}
void CapsuleCollider::setCenter(const vec3& c) {
  center_ = c;
  shapeChanged();
}
void CapsuleCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
  height_ = h;
  shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    log::warn("CapsuleCollider '{}': direction {} is not 0, 1 or 2; ignored",
              gameObject() ? gameObject()->name() : "", axis);
    return;
  }
  direction_ = axis;
  shapeChanged();
}
// Height follows the scale along the capsule's axis, the radius the larger of the other two. For
// direction 1, radius 0.5, height 2 and scale (2, 3, 1), the radius becomes 1 and the height 6.
ShapeDesc CapsuleCollider::shapeDesc(const vec3& scale) const {
  int axis = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
  float along = scale[axis];
  float across = axis == 0   ? maxOf(scale.y, scale.z)
                 : axis == 1 ? maxOf(scale.x, scale.z)
                             : maxOf(scale.x, scale.y);
  return ShapeDesc::capsule(std::abs(radius_) * across, std::abs(height_) * along, direction_);
}
bool CapsuleCollider::sizeDirty() const {
  return radius_ != appliedRadius_ || height_ != appliedHeight_ || direction_ != appliedDirection_ ||
         center_ != appliedCenter_;
}
void CapsuleCollider::sizeApplied() {
  appliedRadius_ = radius_;
  appliedHeight_ = height_;
  appliedDirection_ = direction_;
  appliedCenter_ = center_;
}

// ---- MeshCollider

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
  reflectCommon(t);
  t.field("mesh", &MeshCollider::mesh_).field("convex", &MeshCollider::convex_);
}
void MeshCollider::setMesh(const std::string& name) {
  mesh_.name = name;
  shapeChanged();
}
void MeshCollider::setPoints(std::vector<vec3> localPoints) {
  points_ = std::move(localPoints);
  shapeChanged();
}
// Picks the named mesh first, then explicit points, and the MeshRenderer's mesh only when there
// are neither. A name that is not found logs a warning and falls back to points_, which may be
// empty, not to the renderer. The returned reference is to a member, and the next call may
// overwrite its contents.
const std::vector<vec3>& MeshCollider::sourcePoints() const {
  const Mesh* mesh = nullptr;
  if (!mesh_.empty()) {
    mesh = MeshLibrary::find(mesh_.name);
    if (!mesh) log::warn("MeshCollider '{}': no mesh named '{}'", gameObject()->name(), mesh_.name);
  } else if (points_.empty()) {
    if (auto* r = gameObject()->getComponent<MeshRenderer>()) mesh = r->mesh();
  }
  if (!mesh) return points_;
  meshPoints_.clear();
  meshPoints_.reserve(mesh->vertices().size());
  for (const MeshVertex& v : mesh->vertices()) meshPoints_.push_back(v.position);
  return meshPoints_;
}
ShapeDesc MeshCollider::shapeDesc(const vec3& scale) const {
  const std::vector<vec3>& src = sourcePoints();
  // clear() keeps the capacity, so rebuilding the shape reuses the buffer.
  scaled_.clear();
  scaled_.reserve(src.size());
  for (const vec3& p : src) scaled_.push_back(p * scale);
  return ShapeDesc::hull(scaled_);
}
// Only the name is compared: points_ is not a reflected field, and setPoints refreshes the shape
// itself.
bool MeshCollider::sizeDirty() const { return mesh_.name != appliedMesh_; }
void MeshCollider::sizeApplied() { appliedMesh_ = mesh_.name; }

}  // namespace rf
