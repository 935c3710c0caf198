/*
 * Gives service tests an engine whose platform services are recording or scripted doubles,
 * reachable as fixture members. The constructor installs them as the current services before a
 * test creates components; the destructor takes them out again. Tests script a double, create a
 * component with make, step time with seconds, then read what the double recorded.
 */
#pragma once
// A headless engine with every online service replaced by its test double.
#include <gtest/gtest.h>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/platform/ad_mediation.h"
#include "engine/platform/analytics.h"
#include "engine/platform/network_settings.h"
#include "engine/platform/ping.h"
#include "engine/platform/progression_analytics.h"
#include "engine/platform/reachability.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/review.h"
#include "game/register_types.h"
#include "services/ads_manager.h"
#include "services/servicescall.h"
#include "services/temp_dir.h"

namespace services {

// Members are destroyed in reverse order, so the folder, declared first, is deleted only after the
// engine and the doubles are gone.
struct ServicesFixture : ::testing::Test {
  TempDir dir;
  rf::Engine engine;
  rf::RecordingAnalytics analytics;
  rf::RecordingAttribution attribution;
  rf::RecordingProgressionAnalytics progression;
  rf::ScriptedRemoteConfig config;
  rf::ScriptedAdMediation ads;
  rf::FixedReachability reach;
  rf::ScriptedPing ping;
  rf::RecordingNetworkSettings netSettings;
  rf::ScriptedReviewService review;

  ServicesFixture() {
    rf::registerEngineTypes();
    game::registerTypes();
    rf::setDataDir(dir.path);
    rf::Prefs::open(dir.path);
    rf::Analytics::setCurrent(&analytics);
    rf::Attribution::setCurrent(&attribution);
    rf::ProgressionAnalytics::setCurrent(&progression);
    rf::RemoteConfig::setCurrent(&config);
    rf::AdMediation::setCurrent(&ads);
    rf::Reachability::setCurrent(&reach);
    rf::Ping::setCurrent(&ping);
    rf::NetworkSettings::setCurrent(&netSettings);
    rf::ReviewService::setCurrent(&review);
    resetStatics();
  }
  // Runs before the members are destroyed, so no current service is left pointing at a dead
  // double. The time scale is global and would carry over into the next test, and Prefs closes
  // before its folder is deleted.
  ~ServicesFixture() override {
    rf::Analytics::setCurrent(nullptr);
    rf::Attribution::setCurrent(nullptr);
    rf::ProgressionAnalytics::setCurrent(nullptr);
    rf::RemoteConfig::setCurrent(nullptr);
    rf::AdMediation::setCurrent(nullptr);
    rf::Reachability::setCurrent(nullptr);
    rf::Ping::setCurrent(nullptr);
    rf::NetworkSettings::setCurrent(nullptr);
    rf::ReviewService::setCurrent(nullptr);
    rf::Time::setTimeScale(1);
    resetStatics();
    rf::Prefs::close();
    rf::setDataDir({});
  }
  // Puts back the values the tests start from; note that isInterstialAdPresent starts true, unlike
  // the other flags.
  static void resetStatics() {
    servicescall::rateUs_Value = 0;
    servicescall::inter_frequencyValue = 0;
    servicescall::servicesInitialized = false;
    AdsManager::BannerAdShowon = false;
    AdsManager::isInterstialAdPresent = true;
  }

  template <class T>
  T* make(const char* name = "Service") {
    return rf::GameObject::create(name)->addComponent<T>();
  }
  // Steps frames instead of waiting. Adding 0.5 rounds to the nearest frame: 1.1 gives 66, and
  // 0.01 gives 1 where truncation would give 0.
  void seconds(double s) { engine.runFrames(static_cast<int>(s * 60 + 0.5)); }
};

}  // namespace services
