#pragma once
// The figures' joints: Bullet's 6-DoF spring joint, whose limited angular axes always
// bring two limit rows into every substep's solve, whether or not the joint is near
// their ends. Far from both ends the rows apply nothing: one acts only once the joint
// closes on its end faster than the error reduction allows for the room left (erp *
// room per substep: 0.2 * 0.4 rad at 800 Hz is 64 rad/s). This joint leaves an axis's
// two rows out of a substep while its room to either end is more than kRoom plus
// kLookAhead of travel at the axis's present speed, and brings them back in the
// substep it comes near. Motors (joint friction) keep their rows. The margins are
// wide enough that the levels' stored solutions and the fling benches move exactly as
// with Bullet's joint.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace rf::physics_detail {

class LazyLimitJoint : public btGeneric6DofSpring2Constraint {
 public:
  using btGeneric6DofSpring2Constraint::btGeneric6DofSpring2Constraint;

  // Room (radians) always kept before an end's rows are left out, and the time over
  // which the axis's present speed is counted on top of it (2.5 steps).
  static constexpr btScalar kRoom = btScalar(0.4);
  static constexpr btScalar kLookAhead = btScalar(0.05);

  void getInfo1(btConstraintInfo1* info) override;
};

}  // namespace rf::physics_detail
