#pragma once
// Five ways a prop keeps turning. Speeds are degrees per second of scaled time (slow
// motion slows them, a time scale of 0 stops them), except Rotater, which turns a fixed
// angle every frame whatever the clock does.
//
//  Rotate          world Euler x angle += speed x dt (the other two as captured on the
//                  first frame)
//  RotateObj       rotDir x rotateSpeed x dt Euler degrees about its own axes
//  WingsRotation   world yaw += rotationSpeed x dt (read back as 0..360 each frame)
//  FidgetRotation  rotationSpeed x dt about its own up axis
//  Rotater         Speed degrees per frame about its own up axis
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class Rotate : public rf::Behaviour {
 public:
  rf::vec3 angle{0, 0, 0};  // world Euler angles, captured on the first frame
  float speed = 0;

  void start() override;
  void update() override;

  static void reflect(rf::TypeBuilder<Rotate>& t) {
    t.field("angle", &Rotate::angle).field("speed", &Rotate::speed);
  }
};

class RotateObj : public rf::Behaviour {
 public:
  float rotateSpeed = 0;
  rf::vec3 rotDir{0, 0, 0};

  void update() override;

  static void reflect(rf::TypeBuilder<RotateObj>& t) {
    t.field("rotateSpeed", &RotateObj::rotateSpeed).field("rotDir", &RotateObj::rotDir);
  }
};

class WingsRotation : public rf::Behaviour {
 public:
  float rotationSpeed = 500;

  void update() override;

  static void reflect(rf::TypeBuilder<WingsRotation>& t) {
    t.field("rotationSpeed", &WingsRotation::rotationSpeed);
  }
};

class FidgetRotation : public rf::Behaviour {
 public:
  float rotationSpeed = 30;

  void update() override;

  static void reflect(rf::TypeBuilder<FidgetRotation>& t) {
    t.field("rotationSpeed", &FidgetRotation::rotationSpeed);
  }
};

class Rotater : public rf::Behaviour {
 public:
  float Speed = 0;  // degrees per frame

  void update() override;

  static void reflect(rf::TypeBuilder<Rotater>& t) { t.field("Speed", &Rotater::Speed); }
};
