#pragma once
// servicescall: the analytics relay. When created it becomes the shared instance, checks
// the analytics platform and, once that answers available, switches collection on,
// registers the remote-configuration defaults ("RateUs_Value" 20,
// "inter_frequencyValue" 0) and fetches once (cache expiration 0). Only a successful
// fetch, once activated, writes the two static numbers; until then, and for the whole
// run when the fetch fails, both read 0. Event() relays a plain named event, dropped
// until the platform was found available. Persists across scene loads.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"
#include "engine/platform/analytics.h"

class servicescall : public rf::Behaviour {
 public:
  static inline rf::Ref<servicescall> Instance;
  static inline double rateUs_Value = 0;
  static inline double inter_frequencyValue = 0;
  static inline bool servicesInitialized = false;

  rf::DependencyStatus dependencyStatus = rf::DependencyStatus::UnavailableOther;

  void awake() override;
  virtual void Event(const std::string& name);
  void FetchDataAsync();
  void FetchConfig() { FetchDataAsync(); }
  void Config_value();

  static void reflect(rf::TypeBuilder<servicescall>& t);

 private:
  void OnServicesCheck();
  void InitializeServices();
  void FetchComplete();
};

// AttributionCustomEvent: sends the attribution ad-revenue record of one paid impression.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;
  std::string networkName;
  double revenue = 0;
};

class AttributionCustomEvent : public rf::Behaviour {
 public:
  static inline rf::Ref<AttributionCustomEvent> Instance;
  void awake() override { Instance = this; }
  // source "applovin_max_sdk", revenue in "USD", network, unit = format + "_" + unit id.
  static rf::AdRevenueRecord revenueRecord(const AdInfo& info);
  void SendAdRevenueEvent(const std::string& adUnitId, const AdInfo& info);
  static void reflect(rf::TypeBuilder<AttributionCustomEvent>& t) {}
};
