#pragma once
// Timed resetters: every period (of scaled time, counted from the first frame) the
// object is put back at a fixed place and orientation, at rest. They never stop.
//
// ObjectResetZo   every 6 s, back to (-1.32, 0, -2.84). Its stored rotation is all zero,
//                 which is no rotation at all; it goes back to the orientation it had on
//                 its first frame instead, which is where a player saw it start.
// ObjectResetZo2  every 10 s, back to (-22.1, 0.25, 61.7) turned 160.1 degrees about the
//                 vertical; each frame it also moves along its own axes by moveDirection
//                 (normalised) x moveSpeed x frame time, so it runs the same path again
//                 after every reset.
// The fixed place replaces whatever the scene set (the values are the class's own).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"

// What both resetters share; not a scene type of its own.
class ObjectResetBase : public rf::Behaviour {
 public:
  rf::Ref<rf::Rigidbody> rb;

  // Drops the body's motion and puts the object at initialPosition / initialRotation.
  void ResetToInitialPosition();

 protected:
  ObjectResetBase(rf::vec3 position, rf::quat rotation, float period)
      : initialPosition(position), initialRotation(rotation), fixedPosition_(position), period_(period) {}
  void startResetting(const rf::quat& rotation);

  template <class T>
  static void reflectCommon(rf::TypeBuilder<T>& t) {
    t.field("initialPosition", &T::initialPosition)
        .field("initialRotation", &T::initialRotation)
        .field("rb", &T::rb)
        .method("ResetToInitialPosition", &T::ResetToInitialPosition);
  }

 public:
  rf::vec3 initialPosition;
  rf::quat initialRotation;

 private:
  rf::Routine resetForever();
  rf::vec3 fixedPosition_;
  float period_;
};

class ObjectResetZo : public ObjectResetBase {
 public:
  ObjectResetZo() : ObjectResetBase({-1.32f, 0.0f, -2.84f}, rf::quat(0, 0, 0, 0), 6.0f) {}

  void start() override;

  static void reflect(rf::TypeBuilder<ObjectResetZo>& t) { reflectCommon(t); }
};

class ObjectResetZo2 : public ObjectResetBase {
 public:
  static rf::quat fixedRotation() { return {-0.17279f, 0.0f, -0.98496f, 0.0f}; }  // w, x, y, z
  ObjectResetZo2() : ObjectResetBase({-22.1f, 0.25f, 61.7f}, fixedRotation(), 10.0f) {}

  rf::vec3 moveDirection{0, 0, 1};
  float moveSpeed = 5;

  void start() override;
  void update() override { MoveObject(); }
  void MoveObject();

  static void reflect(rf::TypeBuilder<ObjectResetZo2>& t) {
    reflectCommon(t);
    t.field("moveDirection", &ObjectResetZo2::moveDirection).field("moveSpeed", &ObjectResetZo2::moveSpeed);
  }
};
