#pragma once
// Collider: a collision volume on an object. Its attached body is the
// Rigidbody on its own object or on the nearest ancestor; a collider without
// one is static. A child collider without a body of its own becomes part of
// the ancestor body's shape (and reports that body in contacts).
//
// Sizes are in the object's local units and scale with the transform's lossy
// scale. The collider lives in the physics server while the component is
// active and enabled; disabling or destroying it ends its contacts and
// trigger overlaps at once (onCollisionExit / onTriggerExit are delivered).
//
// A trigger collider reports overlaps (onTriggerEnter/Stay/Exit) instead of
// colliding; a pair needs a body on at least one side.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics_types.h"
#include "engine/render/mesh.h"

namespace rf {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  // Surface material; two colliders in contact average their values.
  float friction() const { return friction_; }
  void setFriction(float friction);
  float bounciness() const { return bounciness_; }
  void setBounciness(float bounciness);

  // The body this collider is part of (own or nearest ancestor), null if static.
  Rigidbody* attachedRigidbody() const;
  // World-space axis-aligned box; empty (zero) while not in the simulation.
  Bounds bounds() const;

  // Re-reads size fields and the transform's scale (the system does this on
  // its own when the transform was changed from outside physics).
  void refreshShape();

  // Engine side: the collider in the physics server (null while there is none).
  ColliderId handle() const { return id_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  // The shape in the object's local frame, sizes already multiplied by `scale`
  // (the absolute lossy scale); the centre is given separately.
  virtual ShapeDesc shapeDesc(const vec3& scale) const = 0;
  virtual vec3 localCenter() const = 0;
  // Whether size fields changed since sizeApplied() (reflected writes).
  virtual bool sizeDirty() const = 0;
  virtual void sizeApplied() = 0;
  void shapeChanged();  // setters of subclasses call this

  template <class T>
  static void reflectCommon(TypeBuilder<T>& t) {
    t.field("isTrigger", &T::isTrigger_)
        .field("friction", &T::friction_)
        .field("bounciness", &T::bounciness_);
  }

  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;

 private:
  friend class PhysicsSystem;
  // Puts the collider into the server under the right body (or static).
  void bind();
  void unbind();
  Pose poseRelativeToBody() const;
  Rigidbody* findBody() const;

  PhysicsSystem* system_ = nullptr;
  ColliderId id_;
  Rigidbody* body_ = nullptr;
  uint64_t seenVersion_ = 0;
  bool cleanBeforeDraw_ = false;  // its transform was untouched when bodies were drawn between steps
  vec3 scale_{1.0f};
  bool trigger_ = false;  // values last applied
  float appliedFriction_ = 0.6f, appliedBounciness_ = 0.0f;
  int layer_ = 0;
};

}  // namespace rf
