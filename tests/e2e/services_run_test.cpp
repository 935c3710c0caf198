// The online services in a real headless run: the analytics vocabulary in order, the
// interstitial offered between levels, and the SDK key kept out of every log line.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/run_binary.h"
#include "engine/platform/event_store.h"

namespace {

TEST(ServicesRun, ThreeLevelsLeaveTheirEventsInOrderAndTheKeyInNoLogLine) {
  e2e::TempDir tmp;
  const auto data = tmp.path / "data";
  const auto config = tmp.path / "config.json";
  { std::ofstream(config) << R"({"RateUs_Value": 50, "inter_frequencyValue": 0})"; }
  const std::string key = "Zk3-" + std::string(80, 'q') + "_x";
  ASSERT_EQ(key.size(), 86u);
  setenv("RAGFLING_MEDIATION_SDK_KEY", key.c_str(), 1);
  setenv("RAGFLING_INTERSTITIAL_UNIT", "0123456789abcdef", 1);
  setenv("RAGFLING_CONFIG_URL", ("file:" + config.string()).c_str(), 1);
  auto r = e2e::run("ragfling", "--headless --autoplay --levels 3 --log-level trace --data-dir " + data.string());
  unsetenv("RAGFLING_MEDIATION_SDK_KEY");
  unsetenv("RAGFLING_INTERSTITIAL_UNIT");
  unsetenv("RAGFLING_CONFIG_URL");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.find(key), std::string::npos) << "the SDK key reached the log";
  EXPECT_EQ(r.out.find(key.substr(0, 20)), std::string::npos);

  std::vector<std::string> seen;
  for (const auto& e : rf::EventStore(data / rf::EventStore::kFileName).pending())
    if (e.service != "attribution" && e.name != "ad_impression" && e.name != "user_property")
      seen.push_back(e.service + " " + e.name);
  const std::vector<std::string> level1{"analytics Start_Level_1", "progression Start_Level_1",
                                        "analytics Complete_Level_1", "progression Complete_Level_1"};
  ASSERT_GE(seen.size(), level1.size());
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4), level1);
  auto at = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
  // The interstitial is offered on the way from one level to the next.
  EXPECT_LT(at("analytics Complete_Level_1"), at("analytics Max_Inter_Show"));
  EXPECT_LT(at("analytics Max_Inter_Show"), at("analytics Start_Level_2"));
  EXPECT_LT(at("analytics Start_Level_2"), at("analytics Complete_Level_3"));
  EXPECT_LT(at("analytics Complete_Level_3"), at("progression Complete_Level_3"));
  EXPECT_LT(at("progression Complete_Level_3"), static_cast<long>(seen.size()));
}

}  // namespace
