/*
 * Runs start-up as a chain of callbacks: the dependency check leads to initialization, that to the
 * configuration defaults, then to a fetch, an activation and the copy into the static numbers.
 * Each callback holds a Ref to the component and tests it first, so the chain stops quietly if the
 * component is gone when an answer arrives. Event() depends only on the flag set midway, and the
 * ad-revenue record at the end shares nothing with the chain.
 */
#include "services/servicescall.h"

#include "engine/core/world.h"
#include "engine/platform/remote_config.h"

void servicescall::awake() {
  Instance = this;
  OnServicesCheck();
  rf::dontDestroyOnLoad(gameObject());
}

void servicescall::OnServicesCheck() {
  rf::Ref<servicescall> self = this;
  rf::Analytics::current().checkAndFixDependencies([self](rf::DependencyStatus status) {
    if (!self) return;
    self->dependencyStatus = status;
    if (status == rf::DependencyStatus::Available) self->InitializeServices();
  });
}

void servicescall::InitializeServices() {
  // Raised before the configuration work, so events go out while the fetch is still pending and
  // after it has failed.
  servicesInitialized = true;
  auto& analytics = rf::Analytics::current();
  analytics.createDefaultApp();
  analytics.setCollectionEnabled(true);
  analytics.setUserProperty(rf::Analytics::kUserPropertySignUpMethod, "Google");
  rf::Ref<servicescall> self = this;
  rf::RemoteConfig::current().setDefaults({{"RateUs_Value", 20}, {"inter_frequencyValue", 0}}, [self] {
    if (self) self->FetchDataAsync();
  });
}

void servicescall::FetchDataAsync() {
  rf::Ref<servicescall> self = this;
  rf::RemoteConfig::current().fetch(0, [self] {
    if (self) self->FetchComplete();
  });
}

void servicescall::FetchComplete() {
  auto& config = rf::RemoteConfig::current();
  switch (config.lastFetchStatus()) {
    case rf::FetchStatus::Success: {
      rf::Ref<servicescall> self = this;
      config.activate([self] {
        if (self) self->Config_value();
      });
      break;
    }
    case rf::FetchStatus::Failure:
      (void)config.lastFailureReason();  // read, as a client does, and nothing else
      break;
    case rf::FetchStatus::Pending:
      break;
  }
}

// Also registered by name in reflect(), so it can run outside the chain; it then copies whatever
// the configuration holds at that moment.
void servicescall::Config_value() {
  auto& config = rf::RemoteConfig::current();
  rateUs_Value = config.getDouble("RateUs_Value");
  inter_frequencyValue = config.getDouble("inter_frequencyValue");
}

void servicescall::Event(const std::string& name) {
  if (servicesInitialized) rf::Analytics::current().logEvent(name);
}

void servicescall::reflect(rf::TypeBuilder<servicescall>& t) {
  t.method("FetchConfig", &servicescall::FetchConfig).method("Config_value", &servicescall::Config_value);
}

rf::AdRevenueRecord AttributionCustomEvent::revenueRecord(const AdInfo& info) {
  return {"applovin_max_sdk", info.revenue, "USD", info.networkName, info.adFormat + "_" + info.adUnitIdentifier};
}

// The unit id in the record comes from info; the first argument is ignored.
void AttributionCustomEvent::SendAdRevenueEvent(const std::string&, const AdInfo& info) {
  rf::Attribution::current().trackAdRevenue(revenueRecord(info));
}
