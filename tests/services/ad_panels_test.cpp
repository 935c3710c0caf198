// The small behaviours around the advertisement front.
#include "services/ad_panels.h"

#include "services/data_vu.h"
#include "services/services_fixture.h"

namespace {

using AdPanelsTest = services::ServicesFixture;

TEST_F(AdPanelsTest, ARewardedButtonStoresItsTypeAndNothingElseHappens) {
  auto* controller = make<RewardedAdsController>("Rewarded");
  EXPECT_EQ(RewardedAdsController::Instance.get(), controller);
  auto* panel = make<RewardPanel>("Reward Panel");
  EXPECT_EQ(RewardPanel::Instance.get(), panel);
  panel->ShowRewardedAd(3);
  engine.runFrames(2);
  EXPECT_EQ(Data_Vu::AdType, 3);
  EXPECT_EQ(ads.interstitialShows + ads.appOpenShows, 0);
  EXPECT_TRUE(analytics.events.empty());
  panel->ShowDebugger();
  EXPECT_EQ(ads.debuggerShows, 1);
  panel->Back();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // These statics outlive the fixture's engine, so they are put back for the next test.
  RewardedAdsController::Instance = nullptr;
  RewardPanel::Instance = nullptr;
  Data_Vu::AdType = 0;
}

TEST_F(AdPanelsTest, TheDelayedSwitchWaitsRealTimeWhateverTheTimeScale) {
  rf::GameObject* target = rf::GameObject::create("Target");
  target->setActive(false);
  rf::GameObject* holder = rf::GameObject::create("Holder");
  // The holder is inactive while the component is added and configured, so the activation further
  // down finds every field already set.
  holder->setActive(false);
  auto* sw = holder->addComponent<TurnOnOffOnActivation>();
  sw->object_ = target;
  sw->useOnActivate = true;
  sw->onActivateState = true;
  sw->useDelay = true;
  sw->delayTime = 500;
  rf::Time::setTimeScale(0);
  holder->setActive(true);
  // delayTime is in milliseconds: 500 leaves the target off at 0.45 s and on by 0.55 s, with game
  // time stopped throughout.
  seconds(0.45);
  EXPECT_FALSE(target->activeSelf());
  seconds(0.1);
  EXPECT_TRUE(target->activeSelf());
}

TEST_F(AdPanelsTest, TheAdLoadingPanelRemovesItselfAfterAThirdOfASecond) {
  auto* p = make<DestroyAdsLoadPannelZo>("Ad Loading");
  // A Ref turns false once its object is destroyed, so it can still be tested afterwards, unlike
  // p.
  rf::Ref<rf::GameObject> go = p->gameObject();
  seconds(0.25);
  EXPECT_TRUE(go);
  // 0.25 s is short of a third of a second, and 0.25 + 0.1 = 0.35 s is just past it.
  seconds(0.1);
  EXPECT_FALSE(go);
}

}  // namespace
