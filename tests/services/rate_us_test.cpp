// The rate-us popup and the review request.
#include "services/rate_us.h"

#include "services/services_fixture.h"

namespace {

// Checks the popup through what it changes around itself: star images, the follow-up and hand
// objects, a stored key, an analytics event and a design event. The constructor fills the fields
// while the popup's object is inactive and activates it last, so code that runs on activation
// finds them set. The popup tests then press a star by its count and step frames to reach the
// delayed close. The last test leaves the popup alone and counts requests and launches on the
// scripted review service.
struct RateUsTest : services::ServicesFixture {
  Rateus* popup = nullptr;
  std::vector<rf::GameObject*> stars;
  rf::GameObject* follow = rf::GameObject::create("Thanks");
  rf::GameObject* hand = rf::GameObject::create("Hand");
  RateUsTest() {
    make<servicescall>("Relay");
    follow->setActive(false);
    auto* go = rf::GameObject::create("Rate Us");
    go->setActive(false);
    popup = go->addComponent<Rateus>();
    for (int i = 0; i < 6; ++i) {  // one more star image than buttons: the fifth lights them all
      stars.push_back(rf::GameObject::create("Star"));
      stars.back()->setActive(false);
      popup->start.push_back(stars.back());
    }
    popup->rateuspop = follow;
    popup->hand = hand;
    go->setActive(true);
  }
  int lit() const {
    int n = 0;
    for (auto* s : stars) n += s->activeSelf();
    return n;
  }
};

TEST_F(RateUsTest, OneStarLightsOneImageStoresTheKeyAndClosesASecondLater) {
  servicescall::rateUs_Value = 20;
  popup->Rateusbtn(1);
  EXPECT_EQ(lit(), 1);
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_FALSE(follow->activeSelf());
  EXPECT_EQ(rf::Prefs::getInt("RATEUSCONTER", 0), 1);
  EXPECT_EQ(analytics.names().back(), "RateUS_Count :1FB_Value20");
  EXPECT_EQ(progression.designs, std::vector<std::string>{"Rating_One_Star"});
  // At 60 frames a second this stops at frame 57 and the next call at frame 63, either side of the
  // close due at 60.
  seconds(0.95);
  EXPECT_TRUE(popup->gameObject()->activeSelf());
  seconds(0.1);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(RateUsTest, FiveStarsLightEveryImageAndOpenTheFollowUp) {
  popup->Rateusbtn(5);
  EXPECT_EQ(lit(), 6);
  EXPECT_TRUE(follow->activeSelf());
  EXPECT_EQ(progression.designs.back(), "Rating_Five_Star");
}

TEST_F(RateUsTest, EventNamesAndOutOfRangeCounts) {
  EXPECT_EQ(Rateus::eventName(3, 20), "RateUS_Count :3FB_Value20");
  EXPECT_EQ(Rateus::eventName(5, 20), "RateUS_Count :5FB_Value20");
  EXPECT_EQ(Rateus::eventName(4, 2.5), "RateUS_Count :4FB_Value2.5");
  // Zero and six fall just outside the range one to five: no star lights and the key still reads
  // 0.
  popup->Rateusbtn(0);
  popup->Rateusbtn(6);
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(rf::Prefs::getInt("RATEUSCONTER", 0), 0);
}

TEST_F(RateUsTest, OnceRatedThePopupClosesItselfWhenOpenedAgain) {
  popup->Rateusbtn(4);
  EXPECT_TRUE(follow->activeSelf());
  seconds(1.1);
  // Shown again so that the last check passes only if reopening the popup hides it.
  hand->setActive(true);
  popup->gameObject()->setActive(true);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  EXPECT_FALSE(hand->activeSelf());
}

TEST_F(RateUsTest, TheReviewIsRequestedOnceAndAFailedRequestLaunchesNothing) {
  auto* r = make<rmanger>("Review");
  engine.runFrames(3);
  EXPECT_EQ(review.requests, 1);
  EXPECT_EQ(review.launches, 1);
  EXPECT_FALSE(r->_reviewInfo);
  r->gameObject()->setActive(false);
  r->gameObject()->setActive(true);
  engine.runFrames(3);
  EXPECT_EQ(review.requests, 1);

  // The counts run on from above: the second component makes request 2 while launches stays at 1.
  review.error = 2;
  make<rmanger>("Review 2");
  engine.runFrames(3);
  EXPECT_EQ(review.requests, 2);
  EXPECT_EQ(review.launches, 1);
}

}  // namespace
