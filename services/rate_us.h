#pragma once
// Rateus: the rate-us popup with five star buttons. A press lights that many stars (the
// fifth lights every one), stores "RATEUSCONTER" = 1 so the popup never stays open
// again, reports "RateUS_Count :" + S + "FB_Value" + the remote rate-us level through
// the relay and a "Rating_..._Star" design event, opens the follow-up for 4 or 5 stars
// and closes the popup 1 s later. rmanger asks the store's review flow once, on its
// first frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/platform/review.h"

namespace rf {
class GameObject;
}

class Rateus : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> start;
  rf::Ref<rf::GameObject> rateuspop;
  rf::Ref<rf::GameObject> hand;

  void onEnable() override;
  void Rateusbtn(int stars);
  void wait();
  // "RateUS_Count :3FB_Value20"
  static std::string eventName(int stars, double rateUsValue);
  static void reflect(rf::TypeBuilder<Rateus>& t);
};

class rmanger : public rf::Behaviour {
 public:
  rf::ReviewService* _reviewManager = nullptr;
  std::shared_ptr<rf::ReviewInfo> _reviewInfo;
  void start() override;
  static void reflect(rf::TypeBuilder<rmanger>& t) {}

 private:
  rf::Routine RequestReviews();
};
