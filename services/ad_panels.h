#pragma once
// The small behaviours around the advertisement front: the rewarded-ad entry points and
// panel, a banner trigger for scenes, the ad-loading panel that removes itself, the
// delayed object switch and a rectangle-banner stub.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace rf {
class GameObject;
}

// No rewarded ad is loaded or shown yet and no reward is granted: the routine ends at once.
class RewardedAdsController : public rf::Behaviour {
 public:
  static inline rf::Ref<RewardedAdsController> Instance;
  bool ShowReward = true;
  void awake() override;
  void ShowRewardedAd();
  static void reflect(rf::TypeBuilder<RewardedAdsController>& t);

 private:
  rf::Routine showRewarded();
};

class RewardPanel : public rf::Behaviour {
 public:
  static inline rf::Ref<RewardPanel> Instance;
  void onEnable() override;
  void ShowRewardedAd(int AdType);
  void Back();
  void ShowDebugger();
  static void reflect(rf::TypeBuilder<RewardPanel>& t);
};

class BannerManagerZo : public rf::Behaviour {
 public:
  void start() override;
  static void reflect(rf::TypeBuilder<BannerManagerZo>& t) {}
};

class DestroyAdsLoadPannelZo : public rf::Behaviour {
 public:
  static constexpr float kLifetime = 0.3f;
  void onEnable() override;
  static void reflect(rf::TypeBuilder<DestroyAdsLoadPannelZo>& t) {}
};

class TurnOnOffOnActivation : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> object_;
  bool useOnDeactivate = false;
  bool onDeactivateState = false;
  bool useOnActivate = false;
  bool onActivateState = false;
  bool useDelay = false;
  int delayTime = 0;  // milliseconds of real time

  void onEnable() override;
  void onDisable() override;
  static void reflect(rf::TypeBuilder<TurnOnOffOnActivation>& t);

 private:
  rf::Routine turn(bool state);
};

// Shows and hides nothing: a stand-in for the rectangle banner some scenes bind.
class RectBannerManager : public rf::Behaviour {
 public:
  bool isRev = false;
  void onEnable() override;
  void ShowBanner() {}
  void HideBanner() {}
  static void reflect(rf::TypeBuilder<RectBannerManager>& t);

 private:
  rf::Routine waitBriefly();
};
