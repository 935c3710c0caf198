#pragma once
// The store's in-app review flow: request the flow (completes with an error code, 0 for
// none, and the flow's information), then launch it (its outcome is not examined). The
// desktop form answers at the next frame and logs that a review would be asked for.
#include <functional>
#include <memory>
#include <string>

namespace rf {

struct ReviewInfo {
  std::string token;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual void requestReviewFlow(std::function<void(int error, std::shared_ptr<ReviewInfo>)> done) = 0;
  virtual void launchReviewFlow(const ReviewInfo& info, std::function<void()> done) = 0;
  static ReviewService& current();
  static void setCurrent(ReviewService* r);
};

class DesktopReviewService final : public ReviewService {
 public:
  void requestReviewFlow(std::function<void(int, std::shared_ptr<ReviewInfo>)> done) override;
  void launchReviewFlow(const ReviewInfo& info, std::function<void()> done) override;
  int launches = 0;
};

class ScriptedReviewService final : public ReviewService {
 public:
  void requestReviewFlow(std::function<void(int, std::shared_ptr<ReviewInfo>)> done) override {
    ++requests;
    done(error, error ? nullptr : std::make_shared<ReviewInfo>(ReviewInfo{"t"}));
  }
  void launchReviewFlow(const ReviewInfo&, std::function<void()> done) override {
    ++launches;
    if (done) done();
  }
  int error = 0, requests = 0, launches = 0;
};

}  // namespace rf
