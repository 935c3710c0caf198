#pragma once
// Cannons and detonators.
//
// CannonZo, a turret: turns its up axis at the target in the screen plane every frame,
// checks its line of sight every 0.5 s (first at once) and, while it sees the target,
// fires on the first 0.1 s of each fireInterval beat of the level's game time. Each copy of the
// projectile grows from nothing to its full scale as it leaves the muzzle.
//
// CanonZo, a cannon prop on a bomb: its trigger (TriggerCanonZo) plays the firing clip,
// whose event calls exploded(), the bomb's remote detonation.
//
// TriggerDetonatorZo, a plunger on a bomb: the first object tagged "pusher" entering
// its volume plays the "detonator" state, whose event calls detonaterCalled(): the
// items swap and the bomb goes off remotely. PushDownDetonatorZo is the same plunger
// without a bomb.
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "hazards/bombs.h"

class CannonZo : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> projectileTemplate;  // must carry a Rigidbody
  rf::Ref<rf::GameObject> muzzle;              // forward axis = firing direction
  float launchForce = 1000;
  rf::Ref<rf::GameObject> target;
  float visibilityRange = 100;
  float projectileGrowthDuration = 0.1f;  // s; the growth itself takes about half of it
  float fireInterval = 2;                 // s of game time
  bool canFire = false;

  static constexpr float kCheckSeconds = 0.5f;
  static constexpr float kFireWindow = 0.1f;  // s at the start of each beat

  void CheckVisibility();
  bool IsTargetVisible() const;
  void Fire();

  void start() override;
  void update() override;
  static void reflect(rf::TypeBuilder<CannonZo>& t);

 private:
  rf::Routine GrowProjectile(rf::GameObject* projectile);
};

class CanonZo : public rf::Behaviour {
 public:
  rf::Ref<rf::Animation> anim;  // taken on the first frame
  rf::Ref<::bomb> bomb;         // the bomb on this object, taken on the first frame

  void explodeCanon();  // plays the firing clip
  void exploded();      // its event: the bomb's remote detonation

  void start() override;
  static void reflect(rf::TypeBuilder<CanonZo>& t);
};

class TriggerCanonZo : public rf::Behaviour {
 public:
  rf::Ref<CanonZo> canon;  // on this object or above, found on the first frame
  bool isEntered = false;

  void start() override;
  void onTriggerEnter(rf::Collider& other) override;
  static void reflect(rf::TypeBuilder<TriggerCanonZo>& t);
};

class TriggerDetonatorZo : public rf::Behaviour {
 public:
  bool iscalled = false;
  rf::Ref<rf::Animator> animator;  // on this object, taken on the first frame
  rf::Ref<rf::GameObject> turnOnItem;
  rf::Ref<rf::GameObject> turnOffItem;
  rf::Ref<::bomb> bomb;  // on this object, taken on the first frame

  void detonate();         // plays "detonator"
  void detonaterCalled();  // the press animation's event
  void explode();

  void start() override;
  void onTriggerEnter(rf::Collider& other) override;
  static void reflect(rf::TypeBuilder<TriggerDetonatorZo>& t);
};

class PushDownDetonatorZo : public rf::Behaviour {
 public:
  rf::Ref<rf::Animator> animator;  // on this object or above, found on the first frame
  rf::Ref<rf::GameObject> turnOnItem;
  rf::Ref<rf::GameObject> turnOffItem;

  void detonate();  // from scene wiring (a button, an event)
  void detonaterCalled();
  void explode();

  void start() override;
  static void reflect(rf::TypeBuilder<PushDownDetonatorZo>& t);
};

// A projectile's own impact: the first figure limb it strikes is broken and pushed on
// along the ball's flight; the ball is then spent and removed a moment later. Balls that
// hit nothing are removed after `lifetime`, so a volley reads as shots, not a pile.
class cannonBall : public rf::Behaviour {
 public:
  float forceMagnitude = 300;  // push per unit of the struck limb's mass
  float lifeAfterHit = 0.5f;   // s before a spent ball is removed
  float lifetime = 6;          // s before any ball is removed
  bool isSpent = false;

  void start() override;
  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<cannonBall>& t);
};
