/*
 * Spins the pickup and, when asked, sways it along x.
 */
#include "hazards/mover_cash_pick.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

void Player_CashPick::update() {
  transform().rotate(rf::vec3(0, 0, 10));
  if (!isMove) return;
  rf::vec3 p = transform().position();
  const float x = p.x + rf::Time::deltaTime() * (movingTo1 ? moveSpeed : -moveSpeed);
  // Testing the direction too keeps a pickup still past an end from flipping back outward.
  if ((movingTo1 && x >= 1) || (!movingTo1 && x <= -1)) movingTo1 = !movingTo1;
  p.x = x;
  transform().setPosition(p);
}
