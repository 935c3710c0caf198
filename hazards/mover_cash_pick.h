#pragma once
// Player_CashPick: a spinning pickup. Each frame it turns 10 degrees about its own
// forward axis (per frame, not per second); with isMove set it also sways along the
// world x axis between -1 and +1 at moveSpeed, turning round on the first frame that
// reaches or passes an end (so it overshoots by at most one frame's step).
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class Player_CashPick : public rf::Behaviour {
 public:
  bool isMove = false;
  float moveSpeed = 2;
  bool movingTo1 = true;

  void update() override;

  static void reflect(rf::TypeBuilder<Player_CashPick>& t) {
    t.field("isMove", &Player_CashPick::isMove)
        .field("moveSpeed", &Player_CashPick::moveSpeed)
        .field("movingTo1", &Player_CashPick::movingTo1);
  }
};
