#pragma once
// Transform: local position, rotation and scale relative to the parent; children in
// order. World values are composed on demand (hierarchies here are shallow).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace rf {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }

  vec3 localPosition() const { return localPosition_; }
  quat localRotation() const { return localRotation_; }
  vec3 localScale() const { return localScale_; }
  vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  void setLocalPosition(const vec3& p);
  void setLocalRotation(const quat& q);
  void setLocalScale(const vec3& s);
  void setLocalEulerAngles(const vec3& e) { setLocalRotation(math::euler(e)); }

  vec3 position() const;
  quat rotation() const;
  vec3 lossyScale() const;
  vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  void setPosition(const vec3& p);
  void setRotation(const quat& q);
  void setEulerAngles(const vec3& e) { setRotation(math::euler(e)); }
  void setPositionAndRotation(const vec3& p, const quat& q);

  vec3 forward() const { return math::forward(rotation()); }
  vec3 right() const { return math::right(rotation()); }
  vec3 up() const { return math::up(rotation()); }

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  vec3 transformPoint(const vec3& p) const;
  vec3 inverseTransformPoint(const vec3& p) const;
  vec3 transformDirection(const vec3& d) const { return rotation() * d; }
  vec3 inverseTransformDirection(const vec3& d) const { return glm::inverse(rotation()) * d; }
  void translate(const vec3& d, bool worldSpace = false);
  void rotate(const vec3& eulerDegrees, bool worldSpace = false);
  void lookAt(const vec3& worldPoint, const vec3& up = vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  Transform* root();
  // Re-parents (nullptr = scene root). With worldPositionStays the world pose is kept.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* find(std::string_view path) const;  // "a/b" below this transform
  bool isChildOf(const Transform* t) const;
  int siblingIndex() const;

  // Bumped whenever this transform or any ancestor changes; lets systems (physics,
  // rendering) notice moves without callbacks.
  uint64_t version() const;

 private:
  friend class GameObject;
  void touch();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  vec3 localPosition_{0};
  quat localRotation_{1, 0, 0, 0};
  vec3 localScale_{1};
  uint64_t localVersion_ = 0;
};

}  // namespace rf
