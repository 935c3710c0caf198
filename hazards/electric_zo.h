#pragma once
// Electric hazards: a wall socket and a power tower. The first figure touch (a contact
// begin or a trigger entry of an object tagged "ragdoll") discharges the hazard once:
// electricute() shows the spark at the first figure limb found within searchRadius
// (even one too far to be broken), breaks every limb closer than closestDistance and
// throws it outward (electric_limb_sweep.h), and then spends the hazard whatever it
// found. A spent hazard (isElectricuted) ignores everything until the level reloads.
//
// The spark is shown once per hazard, while particleEffLimit is 0 or less:
//   SocketElectricZo  a copy of sparkTemplate at the limb, unrotated, activated, its
//                     particle effects played
//   TowerElectricZo   electricParticles (already in the scene) activated
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace rf {
class Collider;
}  // namespace rf

class ElectricHazard : public rf::Behaviour {
 public:
  bool isElectricuted = false;
  float closestDistance = 1;  // world units from this object's position
  float searchRadius = 50;    // world units
  float forceMagnitude = 1;   // push per kg of the limb's body
  int particleEffLimit = 0;   // sparks shown so far

  void electricute();

  void onCollisionEnter(const rf::Collision& c) override;
  void onTriggerEnter(rf::Collider& other) override;

 protected:
  virtual void showSpark(rf::GameObject& limb) = 0;
  // What a win by this hazard is reported as: "socket" or "tower".
  virtual const char* breakKind() const = 0;

  template <class T>
  static void reflectCommon(rf::TypeBuilder<T>& t) {
    t.field("isElectricuted", &T::isElectricuted)
        .field("closestDistance", &T::closestDistance)
        .field("searchRadius", &T::searchRadius)
        .field("forceMagnitude", &T::forceMagnitude)
        .field("particleEffLimit", &T::particleEffLimit)
        .method("electricute", &T::electricute);
  }

 private:
  std::vector<rf::Collider*> hits_;
};

class SocketElectricZo : public ElectricHazard {
 public:
  rf::Ref<rf::GameObject> sparkTemplate;  // a spark object kept inactive in the scene

  static void reflect(rf::TypeBuilder<SocketElectricZo>& t) {
    reflectCommon(t);
    t.field("sparkTemplate", &SocketElectricZo::sparkTemplate);
  }

 protected:
  void showSpark(rf::GameObject& limb) override;
  const char* breakKind() const override { return "socket"; }
};

class TowerElectricZo : public ElectricHazard {
 public:
  rf::Ref<rf::GameObject> electricParticles;

  static void reflect(rf::TypeBuilder<TowerElectricZo>& t) {
    reflectCommon(t);
    t.field("electricParticles", &TowerElectricZo::electricParticles);
  }

 protected:
  void showSpark(rf::GameObject& limb) override;
  const char* breakKind() const override { return "tower"; }
};
