#pragma once
// Saws and blades: cutting props, the bear trap whose claws are saws, the stapler that
// snaps shut on a breaker and carries it to a second place, the blade's running sound
// and the hammer prop.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

// A spinning saw or blade (on an object with a solid collider). Every contact begin of a
// figure's limb that carries a headCollisionBreak cuts it (explode) and pushes it away
// from the saw's centre by forceMagnitude x the limb's mass, as a force for one step.
// No latch: each later contact cuts and pushes again.
class saw : public rf::Behaviour {
 public:
  float forceMagnitude = 100;
  bool isexploded = false;  // set in a scene: a blade that never cuts
  bool isActive = true;     // written by a bear trap

  void sawing(const rf::Collision& c);

  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<saw>& t);
};

// On a grabbable blade or spike; starts disabled. The picker enables it at a touch near
// the blade, and on its first frame the blade's running sound comes on for good.
class bladeonsound : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> sounds;  // holds the running sound; inactive until then

  void start() override;
  static void reflect(rf::TypeBuilder<bladeonsound>& t) { t.field("sounds", &bladeonsound::sounds); }
};

// A bear trap; its claws are child objects with a saw. Disarmed from its first frame
// until a figure's limb enters its trigger volume; then it closes ("Close") and its saws
// cut for good.
class TrapBearZo : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> anim;  // the trap's own, taken on the first frame

  void setActive(bool v);  // every saw on the trap and its active children
  void activateClaw();

  void start() override;
  void onTriggerEnter(rf::Collider& other) override;
  static void reflect(rf::TypeBuilder<TrapBearZo>& t);
};

// A stapler: the first breaker that touches it while open is caught ("close"), and
// 0.5 s later it opens again ("open") and the catch is moved to secStone's position.
class stapler : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> anim;
  bool closeonce = false;
  rf::Ref<rf::GameObject> secStone;
  rf::Ref<rf::GameObject> col;

  static constexpr float kOpenDelay = 0.5f;  // s of game time

  void closeAnim();

  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<stapler>& t);
};

// A prop struck by the hammer (tag "hammar"): each strike enables the hammer's animator
// and then the glove's.
class hammerhiton : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> glove;

  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<hammerhiton>& t) { t.field("glove", &hammerhiton::glove); }
};
