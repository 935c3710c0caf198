#include "engine/physics/internal/lazy_limits.h"

namespace rf::physics_detail {

void LazyLimitJoint::getInfo1(btConstraintInfo1* info) {
  btGeneric6DofSpring2Constraint::getInfo1(info);  // angles and limit states for this substep
  const btVector3 w = getRigidBodyA().getAngularVelocity() - getRigidBodyB().getAngularVelocity();
  for (int i = 0; i < 3; ++i) {
    btRotationalLimitMotor2& m = *getRotationalLimitMotor(i);
    if (m.m_currentLimit != 4 || m.m_enableSpring || m.m_bounce != 0) continue;  // 4: lo < hi, two rows
    const btScalar room = btMin(m.m_currentPosition - m.m_loLimit, m.m_hiLimit - m.m_currentPosition);
    const btScalar speed = btFabs(w.dot(getAxis(i)));
    if (room <= kRoom + speed * kLookAhead) continue;
    // getInfo2 writes rows only for axes with a limit state, a motor or a spring.
    m.m_currentLimit = 0;
    info->m_numConstraintRows -= 2;
  }
}

}  // namespace rf::physics_detail
