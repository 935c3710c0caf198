#pragma once
// PLACEHOLDER — the advertisement front (AdsManager) and the analytics relay
// (servicescall) belong to the services work, which replaces this file with the real
// behaviours. Only what the game flow calls is declared. Nothing here ever sets an
// instance, so every call site sees null and skips the call.
#include <string>

#include "engine/core/component.h"

class AdsManager : public rf::Behaviour {
 public:
  static inline AdsManager* Insatance = nullptr;
  virtual void ShowInt() {}
  virtual void LoadInterstitial() {}
  virtual void ShowBanner() {}
};

class servicescall : public rf::Behaviour {
 public:
  static inline servicescall* Instance = nullptr;
  // Remote rate-us level; 0 until a remote-configuration fetch succeeds.
  static inline double rateUs_Value = 0;
  virtual void Event(const std::string& name) {}
};
