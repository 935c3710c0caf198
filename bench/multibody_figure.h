#pragma once
// The figures of a loaded level copied onto a reduced-coordinate articulation, for
// `ragfling-bench articulation`: every puppet's bodies become one btMultiBody (the
// pelvis its floating base, each joint a link: spherical with a spherical limit, a
// revolute with a limit where the game's joint leaves one axis free, fixed where it
// leaves none), in a btMultiBodyDynamicsWorld with copies of the level's static
// colliders, the game's gravity, fixed step, substeps and solver settings. The shapes,
// masses, inertias, centres of mass, joint pivots, damping and friction are the game
// world's own, read when the copy is made.
//
// Left out: the puppet's muscles (no pose is kept; the game lets a held figure go limp
// at pin 0.01), breaking, the game's speed caps, continuous collision and the position
// projection (Bullet has neither for multibody links). Joint limits are approximate: a
// spherical limit is symmetric, so it takes the wider side of the game's range on each
// axis, the zero pose of every joint is the pose at the copy, and a revolute limit's
// direction is worked out from the game's joint frames without a check against it.
// Contacts push overlaps out by their velocity bias: Bullet's multibody solver leaves
// a link's split impulse unsolved, so the game's split-impulse setting is turned off.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

class btMultiBody;
class btMultiBodyConstraint;
class btMultiBodyLinkCollider;

namespace rf {
class Engine;
class Puppet;
}  // namespace rf

namespace bench {

class MultiBodyFigures {
 public:
  // What may differ from the game world's settings (0: as the game, or Bullet's own).
  struct Options {
    bool splitImpulse = false;  // the game's is on; see the constructor
    int substeps = 0, iterations = 0;
    float erp = 0;            // contact and limit error reduction (Bullet's 0.2 / 0.8)
    float maxJointSpeed = 0;  // Bullet's clamp on every joint and base rate (100)
    float jointFriction = 0;  // N m: a motor holding each joint's rate at 0
    float spinCap = 0;        // rad/s: a link spinning faster has its joint rate scaled down
  };
  // Copies every figure of the engine's current scene and its static colliders.
  MultiBodyFigures(rf::Engine& engine, const Options& options);
  ~MultiBodyFigures();
  MultiBodyFigures(const MultiBodyFigures&) = delete;
  MultiBodyFigures& operator=(const MultiBodyFigures&) = delete;

  int figureCount() const { return int(figures_.size()); }
  int linkCount(int figure) const;

  // The drag spring of the game on one part, worked out before every substep: the
  // probe's anchor (in its centre-of-mass frame) is pulled toward `goal` with
  // stiffness x offset - damping x the probe's velocity (the target's when
  // dampTarget), times scale, as a force on the target's centre of mass.
  struct Pull {
    bool on = false;
    int figure = 0, probe = -1, target = -1;  // link indices (-1: the base)
    btVector3 anchor{0, 0, 0};
    btVector3 goal{0, 0, 0};
    float stiffness = 0, damping = 0, scale = 1;
    bool dampTarget = false;
  };
  Pull pull;
  // The link of a body by name ("pelvis" is the base, -1); -2 when not found.
  int linkOf(int figure, const std::string& name) const;
  int parentOf(int figure, int link) const;

  // One fixed step of the game (its substeps); returns the seconds it took.
  double step();

  // The widest distance between a joint's two pivots, and the deepest overlap of a
  // link with a static collider in the step's contact manifolds (units, 0 when none),
  // over the steps since reset().
  float widestGap() const { return widestGap_; }
  float deepestPenetration() const { return deepest_; }
  const std::string& deepestAt() const { return deepestAt_; }
  float lastDeepest() const { return lastDeepest_; }  // in the last step
  void reset() { widestGap_ = deepest_ = 0, deepestAt_.clear(); }

  btTransform linkTransform(int figure, int link) const;
  btVector3 linkVelocity(int figure, int link) const;

 private:
  struct Figure {
    btMultiBody* body = nullptr;
    std::vector<std::string> names;  // by link + 1
    std::vector<btVector3> pivotInParent, pivotInLink;  // by link
    mutable std::vector<btVector3> omega, vel;          // by link + 1, local frames
  };
  static void beforeSubstep(btDynamicsWorld* world, btScalar dt);
  void applyPull();
  void measure();
  void addFigure(rf::Puppet& puppet, const struct BodyLookup& lookup);

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btMultiBodyConstraintSolver solver_;
  std::unique_ptr<btMultiBodyDynamicsWorld> world_;
  std::vector<Figure> figures_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btMultiBodyLinkCollider>> colliders_;
  std::vector<std::unique_ptr<btMultiBodyConstraint>> limits_;
  std::vector<std::unique_ptr<btMultiBody>> bodies_;
  Options options_;
  float dt_ = 0.02f;
  int substeps_ = 16;
  float widestGap_ = 0, deepest_ = 0, lastDeepest_ = 0;
  std::string deepestAt_;
};

}  // namespace bench
