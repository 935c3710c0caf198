/*
 * Stores local poses in a tree and composes world values by walking up the parents on each call,
 * so no cached world pose can go stale. World setters convert into the parent's space and pass
 * through the local setters, which stamp the change. setParent() writes the fields directly and
 * stamps once at the end. version() reads those stamps, so moving a parent marks its whole subtree
 * as changed without visiting it.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/assert.h"
#include "engine/core/game_object.h"

namespace rf {
namespace {
// One counter serves every transform, so a later change has a larger stamp than any earlier one.
// With separate counters, a parent going from 1 to 2 would be hidden by a child already at 5.
uint64_t nextStamp() {
  static uint64_t counter = 0;
  return ++counter;
}
}  // namespace

void Transform::touch() { localVersion_ = nextStamp(); }

void Transform::setLocalPosition(const vec3& p) {
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(const quat& q) {
  // Products of quaternions drift from unit length; normalizing at each store keeps the error from
  // building up.
  localRotation_ = glm::normalize(q);
  touch();
}
void Transform::setLocalScale(const vec3& s) {
  localScale_ = s;
  touch();
}

vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Scales multiply axis by axis, ignoring rotation between levels, so under a rotated, unevenly
// scaled parent the result is approximate.
vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::setPosition(const vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const vec3& p, const quat& q) {
  setPosition(p);
  setRotation(q);
}

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

vec3 Transform::transformPoint(const vec3& p) const {
  // Scale, then rotate, then move, as in localToWorldMatrix(). With scale 2, no rotation and
  // position (1,0,0), the point (3,0,0) becomes (7,0,0) in the parent's space.
  vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->transformPoint(local) : local;
}

vec3 Transform::inverseTransformPoint(const vec3& p) const {
  // Undoes transformPoint() in reverse, so the outermost ancestor comes off first.
  vec3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
  vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  // A zero scale flattens its axis and has no inverse; 0 keeps infinities and NaN from the
  // division out of the result.
  auto safeDiv = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return vec3(safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
              safeDiv(unrotated.z, localScale_.z));
}

void Transform::translate(const vec3& d, bool worldSpace) {
  // A local offset is rotated but not scaled, so its length is in world units either way.
  setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void Transform::rotate(const vec3& eulerDegrees, bool worldSpace) {
  quat r = math::euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace)
    setRotation(r * rotation());
  else
    setLocalRotation(localRotation_ * r);
}

void Transform::lookAt(const vec3& worldPoint, const vec3& up) {
  vec3 d = worldPoint - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(d) < kNormalizeEpsilon) return;
  setRotation(math::lookRotation(d, up));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform* t) const {
  // The walk starts at this transform, so it counts as its own child; setParent() relies on that
  // to refuse parenting an object to itself.
  for (const Transform* p = this; p; p = p->parent_)
    if (p == t) return true;
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with the name wins and the search does not back up: "a/b" gives null if the
    // first "a" has no "b", even when a second "a" has one. An empty path returns this transform.
    for (Transform* c : cur->children_)
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

uint64_t Transform::version() const {
  uint64_t v = localVersion_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->localVersion_);
  return v;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->isChildOf(this)) {
    log::warn("cannot parent '{}' under its own descendant '{}'", owner_->name(), newParent->owner_->name());
    return;
  }
  // Read the world pose before the links change, since these getters walk the old parent chain.
  vec3 wp = position();
  quat wr = rotation();
  vec3 ws = lossyScale();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->inverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      // Divides out the parent's scale: world 6 under a parent of 2 gives local 3. A zero parent
      // axis gives 0 instead of dividing by it.
      vec3 ps = parent_->lossyScale();
      localScale_ = vec3(ps.x ? ws.x / ps.x : 0, ps.y ? ws.y / ps.y : 0, ps.z ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Without a new stamp, moving under a parent with older stamps could leave version() unchanged
  // or lower.
  touch();
  owner_->parentChanged();
}

}  // namespace rf
