/*
 * Plays the store's review flow on the desktop: both steps complete through callbacks posted to
 * the main thread, not from inside the call, and launching just counts and logs.
 */
#include "engine/platform/review.h"

#include "engine/core/log.h"
#include "engine/platform/main_thread.h"

namespace rf {
namespace {
ReviewService* g_installed = nullptr;
}

void DesktopReviewService::requestReviewFlow(std::function<void(int, std::shared_ptr<ReviewInfo>)> done) {
  MainThread::attachCurrent();
  // Wrapped to supply error 0 and a new ReviewInfo when it runs. done must hold a function, as it
  // is called without a test.
  MainThread::post([done = std::move(done)] { done(0, std::make_shared<ReviewInfo>(ReviewInfo{"desktop"})); });
}

void DesktopReviewService::launchReviewFlow(const ReviewInfo&, std::function<void()> done) {
  ++launches;
  log::info("review: the store would ask the player for a rating now");
  MainThread::attachCurrent();
  MainThread::post(std::move(done));
}

ReviewService& ReviewService::current() {
  if (g_installed) return *g_installed;
  static DesktopReviewService desktop;
  return desktop;
}
void ReviewService::setCurrent(ReviewService* r) { g_installed = r; }

}  // namespace rf
