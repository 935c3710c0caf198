#pragma once
// Data_Vu: the rewarded-ad type of the last rewarded-ad button and a rewarded-ad
// callback nobody subscribes to yet. Persists across scene loads.
#include <functional>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class Data_Vu : public rf::Behaviour {
 public:
  static inline int AdType = 0;
  static inline std::function<void()> RewardedAdShown;

  void awake() override;
  static void RewardedAdWatched() {
    if (RewardedAdShown) RewardedAdShown();
  }
  // Build a one-entry map and send nothing: kept for the calls the panels make.
  static std::map<std::string, std::string> SendImpressionName(const std::string& adType, const std::string& status) {
    return {{adType, status}};
  }
  static std::map<std::string, std::string> SendExcaptionName(const std::string& placeName, const std::string& name) {
    return {{placeName, name}};
  }
  static void reflect(rf::TypeBuilder<Data_Vu>& t) {}
};
