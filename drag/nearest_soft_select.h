#pragma once
// NearestSoftSelect: the soft-body particle the player holds, if any. The drag
// controllers reset nearestParticleIndex to -1 on every release.
//
// NearestParticle(startPos): with softbody, target and solver all set, walks every
// particle of the solver in index order and keeps the nearest to startPos (straight-line
// distance, kept in minDistanceSquared despite the name; ties keep the first).
// NearestParticle1 walks only softbody's particles and stores the solver index of the
// nearest. Either does nothing while one of the three is unset. With debug drawing on,
// each particle of softbody gets a red ray along its velocity x the physics step.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/softbody/soft_body.h"
#include "engine/softbody/soft_body_solver.h"

class NearestSoftSelect : public rf::Behaviour {
 public:
  rf::Ref<rf::SoftBody> softbody;
  rf::Ref<rf::GameObject> target;  // must be set for a search to run
  rf::Ref<rf::SoftBodySolver> solver;
  int nearestParticleIndex = -1;  // -1 = none
  float minDistanceSquared = 0;   // distance (not squared) to the nearest particle

  void NearestParticle(rf::vec3 startPos);
  void NearestParticle1(rf::vec3 startPos);
  void update() override;

  static void reflect(rf::TypeBuilder<NearestSoftSelect>& t) {
    t.field("softbody", &NearestSoftSelect::softbody)
        .field("target", &NearestSoftSelect::target)
        .field("solver", &NearestSoftSelect::solver)
        .field("nearestParticleIndex", &NearestSoftSelect::nearestParticleIndex)
        .field("minDistanceSquared", &NearestSoftSelect::minDistanceSquared)
        .method("NearestParticle", &NearestSoftSelect::NearestParticle)
        .method("NearestParticle1", &NearestSoftSelect::NearestParticle1);
  }

 private:
  bool ready() const { return softbody && target && solver; }
};
