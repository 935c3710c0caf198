#pragma once
// ConfigurableJoint: joins its object's Rigidbody to `connectedBody` (or to the
// world when that is empty). Anchor and axes are in the object's local frame;
// the connected anchor is found from the poses when the joint is made unless
// autoConfigureConnectedAnchor is off. The bodies' relative rotation at that
// moment is the joint's rest pose.
//
// Per axis of the joint frame (x = axis, y = secondaryAxis, z = x cross y):
// linear motion locked / limited (to +-linearLimit) / free, and angular motion
// locked / limited / free with limits in degrees (x: low..high, y and z: +-limit).
// Changes apply at once, also while the bodies move. The joint exists while the
// component is active and enabled and both bodies exist.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics_types.h"

namespace rf {

class PhysicsSystem;
class Rigidbody;

class ConfigurableJoint : public Component {
 public:
  ~ConfigurableJoint() override;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void setConnectedBody(Rigidbody* body);
  vec3 anchor() const { return anchor_; }
  void setAnchor(const vec3& a);
  vec3 axis() const { return axis_; }
  void setAxis(const vec3& a);
  vec3 secondaryAxis() const { return secondaryAxis_; }
  void setSecondaryAxis(const vec3& a);
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void setAutoConfigureConnectedAnchor(bool a);
  vec3 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(const vec3& a);
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool e);

  JointMotion xMotion() const { return JointMotion(xMotion_); }
  JointMotion yMotion() const { return JointMotion(yMotion_); }
  JointMotion zMotion() const { return JointMotion(zMotion_); }
  void setXMotion(JointMotion m);
  void setYMotion(JointMotion m);
  void setZMotion(JointMotion m);
  JointMotion angularXMotion() const { return JointMotion(angularXMotion_); }
  JointMotion angularYMotion() const { return JointMotion(angularYMotion_); }
  JointMotion angularZMotion() const { return JointMotion(angularZMotion_); }
  void setAngularXMotion(JointMotion m);
  void setAngularYMotion(JointMotion m);
  void setAngularZMotion(JointMotion m);
  float linearLimit() const { return linearLimit_; }
  void setLinearLimit(float units);
  float lowAngularXLimit() const { return lowAngularXLimit_; }
  float highAngularXLimit() const { return highAngularXLimit_; }
  float angularYLimit() const { return angularYLimit_; }
  float angularZLimit() const { return angularZLimit_; }
  void setLowAngularXLimit(float degrees);
  void setHighAngularXLimit(float degrees);
  void setAngularYLimit(float degrees);
  void setAngularZLimit(float degrees);

  // Engine side: the joint in the physics server (null while there is none).
  JointId handle() const { return id_; }

  void onEnable() override;
  void onDisable() override;
  static void reflect(TypeBuilder<ConfigurableJoint>& t);

 private:
  friend class PhysicsSystem;
  JointLimits limits() const;
  void applyLimits();
  void rebuild();    // frames changed: make the joint again
  bool tryCreate();  // false while a body is missing
  void release();

  Ref<Rigidbody> connectedBody_;
  vec3 anchor_{0.0f};
  vec3 axis_{1.0f, 0.0f, 0.0f};
  vec3 secondaryAxis_{0.0f, 1.0f, 0.0f};
  bool autoConfigureConnectedAnchor_ = true;
  vec3 connectedAnchor_{0.0f};
  bool enableCollision_ = false;
  int xMotion_ = 2, yMotion_ = 2, zMotion_ = 2;
  int angularXMotion_ = 2, angularYMotion_ = 2, angularZMotion_ = 2;
  float linearLimit_ = 0.0f;
  float lowAngularXLimit_ = 0.0f, highAngularXLimit_ = 0.0f;
  float angularYLimit_ = 0.0f, angularZLimit_ = 0.0f;

  PhysicsSystem* system_ = nullptr;
  JointId id_;
  BodyId madeWith_[2];  // the body handles the joint was made with
  JointLimits appliedLimits_;
};

}  // namespace rf
