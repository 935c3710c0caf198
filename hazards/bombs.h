#pragma once
// Bombs, nukes and crates: props that go off when a figure's limb touches them.
//
// An explosion (the sweep) queries every collider within searchRadius of the device and,
// in the order the query returns them, breaks each limb collider tagged "ragdoll" that
// carries a headCollisionBreak, lies closer than closestDistance (strictly) and is not
// flagged isColorChanged; each broken limb's body is then pushed away from the centre
// by direction x forceMagnitude x its mass, as a force for one physics step (a limb on
// the centre itself gets no push). The sweep runs once per device: isexploded latches.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class CollectionBombZo;

// A bomb. A touch breaks only limbs near the centre (closestDistance 1 of a 50 query);
// blast(), the remote detonation of cannons, plungers and the like, breaks every limb
// inside searchRadius.
class bomb : public rf::Behaviour {
 public:
  float searchRadius = 50;
  float forceMagnitude = 10000;
  bool isexploded = false;
  float closestDistance = 1;
  rf::Ref<rf::GameObject> particle2;       // the explosion effect, shown on a touch
  rf::Ref<CollectionBombZo> bombsCollection;  // looked up on this object or above at each contact

  // Contact explosion: the sweep, then the effect shows and the bomb's object goes.
  void blastBomb();
  // Remote detonation: the sweep with a limit of 1000; no effect, the bomb stays. The
  // caller shows its own effects.
  void blast();
  // blast() reported as `kind` (a molotov's bottle is a bomb that says "molotov").
  void blastAs(const char* kind);

  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<bomb>& t);

 private:
  void sweep();
};

// Marks the parent of a group of bombs. When one bomb of the group goes off by touch the
// others go with it: the first bomb in each direct child, while still armed, is spent (it
// will break nothing more), shows its own effect and hides. Children without a bomb
// (effects, props) are left alone.
class CollectionBombZo : public rf::Behaviour {
 public:
  void DeactivateAllChildren();
  static void reflect(rf::TypeBuilder<CollectionBombZo>& t);
};

// A nuke: the first touch by a limb shows the blast cloud, which swells over 1.5 s, and
// sweeps a wide radius (100). The nuke stops being drawn; its collider stays.
class nukeBomb : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> blastObject;
  bool iscollided = false;
  bool isexploded = false;
  float searchRadius = 100;
  float closestDistance = 100;
  float forceMagnitude = 5000;

  static constexpr float kCloudSeconds = 1.5f;
  // The cloud starts at this fraction of its authored scale and eases out to all of it.
  static constexpr float kCloudStartScale = 0.1f;

  void SpawnObject();
  void blastBomb();

  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<nukeBomb>& t);

 private:
  rf::Routine growCloud(rf::GameObject* cloud);
};

// Crates: a touch by a figure's limb hides every crate of `tnt` at once.
class tnts : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> tnt;

  void onCollisionEnter(const rf::Collision& c) override;
  static void reflect(rf::TypeBuilder<tnts>& t) { t.field("tnt", &tnts::tnt); }
};
