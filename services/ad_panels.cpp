/*
 * Connects the ad-related scene objects to the ad services. A reward button stores its ad type in
 * Data_Vu and then passes the request to the registered RewardedAdsController, if there is one.
 * The other behaviours act when they are started, enabled or disabled, and each works alone.
 * Singletons are reached through static references, which are tested before use.
 */
#include "services/ad_panels.h"

#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/ad_mediation.h"
#include "services/ads_manager.h"
#include "services/data_vu.h"

void Data_Vu::awake() { rf::dontDestroyOnLoad(gameObject()); }

void RewardedAdsController::awake() {
  rf::dontDestroyOnLoad(gameObject());
  // The first controller to wake keeps the slot; a later one leaves it unchanged.
  if (!Instance) Instance = this;
}

void RewardedAdsController::ShowRewardedAd() { startRoutine(showRewarded()); }

rf::Routine RewardedAdsController::showRewarded() { co_return; }

void RewardedAdsController::reflect(rf::TypeBuilder<RewardedAdsController>& t) {
  t.field("ShowReward", &RewardedAdsController::ShowReward).method("ShowRewardedAd", &RewardedAdsController::ShowRewardedAd);
}

void RewardPanel::onEnable() {
  if (!Instance) Instance = this;
}

// The type goes into a static before the request, so it is recorded even when no controller is
// registered.
void RewardPanel::ShowRewardedAd(int AdType) {
  Data_Vu::AdType = AdType;
  if (RewardedAdsController::Instance) RewardedAdsController::Instance->ShowRewardedAd();
}

void RewardPanel::Back() { gameObject()->setActive(false); }
void RewardPanel::ShowDebugger() { rf::AdMediation::current().showMediationDebugger(); }

void RewardPanel::reflect(rf::TypeBuilder<RewardPanel>& t) {
  t.method("ShowRewardedAd", &RewardPanel::ShowRewardedAd)
      .method("Back", &RewardPanel::Back)
      .method("ShowDebugger", &RewardPanel::ShowDebugger);
}

void BannerManagerZo::start() {
  if (AdsManager::Insatance) AdsManager::Insatance->ShowBanner();
}

// Enabling the panel is enough to schedule its removal, so whoever shows it needs no closing call.
void DestroyAdsLoadPannelZo::onEnable() { rf::destroy(gameObject(), kLifetime); }

void TurnOnOffOnActivation::onEnable() {
  if (useOnActivate) startRoutine(turn(onActivateState));
}

void TurnOnOffOnActivation::onDisable() {
  if (useOnDeactivate) startRoutine(turn(onDeactivateState));
}

// The delay counts real time, so the switch still happens while game time is frozen. delayTime is
// in milliseconds: 1500 / 1000.0 waits 1.5 s. Without useDelay no wait is awaited before the
// switch.
rf::Routine TurnOnOffOnActivation::turn(bool state) {
  if (useDelay) co_await rf::waitRealSeconds(delayTime / 1000.0);
  if (object_) object_->setActive(state);
}

void TurnOnOffOnActivation::reflect(rf::TypeBuilder<TurnOnOffOnActivation>& t) {
  t.field("object_", &TurnOnOffOnActivation::object_)
      .field("useOnDeactivate", &TurnOnOffOnActivation::useOnDeactivate)
      .field("onDeactivateState", &TurnOnOffOnActivation::onDeactivateState)
      .field("useOnActivate", &TurnOnOffOnActivation::useOnActivate)
      .field("onActivateState", &TurnOnOffOnActivation::onActivateState)
      .field("useDelay", &TurnOnOffOnActivation::useDelay)
      .field("delayTime", &TurnOnOffOnActivation::delayTime);
}

void RectBannerManager::onEnable() {
  if (isRev) startRoutine(waitBriefly());
}

rf::Routine RectBannerManager::waitBriefly() { co_await rf::waitRealSeconds(0.1); }

void RectBannerManager::reflect(rf::TypeBuilder<RectBannerManager>& t) {
  t.field("isRev", &RectBannerManager::isRev)
      .method("ShowBanner", &RectBannerManager::ShowBanner)
      .method("HideBanner", &RectBannerManager::HideBanner);
}
