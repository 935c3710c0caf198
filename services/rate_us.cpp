/*
 * Handles the game's own star prompt and the platform's review flow, which do not call each other.
 * Choosing stars saves a flag, reports the rating and closes the prompt after a delay; the saved
 * flag hides it whenever it is enabled later. The review routine requests a review object, waits
 * for it, then launches the flow with it.
 */
#include "services/rate_us.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/io/prefs.h"
#include "engine/platform/progression_analytics.h"
#include "services/servicescall.h"

void Rateus::onEnable() {
  if (rf::Prefs::getInt("RATEUSCONTER", 0) == 1) {
    gameObject()->setActive(false);
    if (hand) hand->setActive(false);
  }
}

// For example, 4 stars and a value of 2.5 give "RateUS_Count :4FB_Value2.5".
std::string Rateus::eventName(int stars, double rateUsValue) {
  return fmt::format("RateUS_Count :{}FB_Value{}", stars, rateUsValue);
}

void Rateus::Rateusbtn(int stars) {
  if (stars < 1 || stars > 5) return;
  // Five stars light the whole list whatever its length; fewer light that many from the front,
  // capped at the list size.
  const size_t lit = stars == 5 ? start.size() : std::min<size_t>(stars, start.size());
  for (size_t i = 0; i < lit; ++i)
    if (start[i]) start[i]->setActive(true);
  if (hand) hand->setActive(false);
  rf::Prefs::setInt("RATEUSCONTER", 1);
  servicescall::Instance->Event(eventName(stars, servicescall::rateUs_Value));
  static const char* kDesign[] = {"Rating_One_Star", "Rating_Two_Star", "Rating_Three_Star", "Rating_Four_Star",
                                  "Rating_Five_Star"};
  // The range check at the top keeps the index within 0 to 4.
  rf::ProgressionAnalytics::current().designEvent(kDesign[stars - 1]);
  if (stars >= 4 && rateuspop) rateuspop->setActive(true);
  // The delay leaves the lit stars visible before the prompt closes.
  invoke("wait", 1);
}

void Rateus::wait() { gameObject()->setActive(false); }

void Rateus::reflect(rf::TypeBuilder<Rateus>& t) {
  t.field("start", &Rateus::start)
      .field("rateuspop", &Rateus::rateuspop)
      .field("hand", &Rateus::hand)
      .method("Rateusbtn", &Rateus::Rateusbtn)
      .method("wait", &Rateus::wait);
}

void rmanger::start() { startRoutine(RequestReviews()); }

rf::Routine rmanger::RequestReviews() {
  _reviewManager = &rf::ReviewService::current();
  // Shared with the service's callbacks, which may outlive a routine stopped meanwhile.
  struct Flow {
    bool requested = false, launched = false;
    int error = 0;
    std::shared_ptr<rf::ReviewInfo> info;
  };
  auto flow = std::make_shared<Flow>();
  _reviewManager->requestReviewFlow([flow](int e, std::shared_ptr<rf::ReviewInfo> i) {
    flow->error = e;
    flow->info = std::move(i);
    flow->requested = true;
  });
  co_await rf::waitUntil([flow] { return flow->requested; });
  // An error or an absent review object ends the routine quietly, with nothing launched.
  if (flow->error != 0 || !flow->info) co_return;
  _reviewInfo = flow->info;
  _reviewManager->launchReviewFlow(*_reviewInfo, [flow] { flow->launched = true; });
  co_await rf::waitUntil([flow] { return flow->launched; });
  _reviewInfo.reset();
}
