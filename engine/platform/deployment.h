#pragma once
// Deployment settings: what differs between builds handed out, not between players.
// Read from `deployment.yaml` in the data folder (or the file RAGFLING_DEPLOYMENT
// names), each key overridden by its environment variable:
//
//   key                  environment                         default
//   collector_url        RAGFLING_COLLECTOR_URL              none: events stay queued
//   config_url           RAGFLING_CONFIG_URL                 file: the bundled config
//   ping_address         RAGFLING_PING_ADDRESS               8.8.8.8
//   network_settings     RAGFLING_NETWORK_SETTINGS_COMMAND   none (a log line)
//   mediation_sdk_key    RAGFLING_MEDIATION_SDK_KEY          none
//   interstitial_unit    RAGFLING_INTERSTITIAL_UNIT          none
//   banner_unit          RAGFLING_BANNER_UNIT                none
//   app_open_unit        RAGFLING_APP_OPEN_UNIT              none
//   test_ads_fill_rate   RAGFLING_TEST_ADS_FILL_RATE         1 (0..1, the simulated network's fill)
//   test_ads_latency     RAGFLING_TEST_ADS_LATENCY           0.5 (seconds before a load answers)
//   test_ads_error_code  RAGFLING_TEST_ADS_ERROR_CODE        204 (the code of a load without fill)
//
// The network-settings command is a program and its arguments split on spaces; it is
// run without a shell. The SDK key is never logged or shown: messages about it give its
// length and origin, never its characters. docs/services.md has the whole table.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rf {

struct DeploymentSettings {
  std::string collectorUrl;
  std::string configUrl;
  std::string pingAddress = "8.8.8.8";
  std::vector<std::string> networkSettingsCommand;
  std::string mediationSdkKey;
  std::string interstitialUnit;
  std::string bannerUnit;
  std::string appOpenUnit;
  double testAdsFillRate = 1;
  double testAdsLatency = 0.5;
  int testAdsErrorCode = 204;
  // Where each ad setting came from ("deployment.yaml:4" or "RAGFLING_BANNER_UNIT"), for messages.
  std::string keyOrigin, interstitialOrigin, bannerOrigin, appOpenOrigin;

  // Problems with the ad settings' formats ("file:line: field: ..."), or empty: the key
  // is 86 letters, digits, "-" or "_"; a unit id 16 lowercase hexadecimal characters.
  // The key's value never appears in a message.
  std::vector<std::string> adSettingsErrors() const;

  // Reads `file` (missing = defaults) then the environment. Errors name the file, line
  // and field; the settings keep their defaults for a bad field.
  static DeploymentSettings load(const std::filesystem::path& file, std::vector<std::string>& errors);
  // The data folder's file (or RAGFLING_DEPLOYMENT's), loaded once and kept.
  static const DeploymentSettings& current();
  static void setCurrent(const DeploymentSettings* s);  // tests; nullptr = load again
};

}  // namespace rf
