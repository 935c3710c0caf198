#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  spdlog::set_level(spdlog::level::warn);
  // The desktop services write to the default data folder when a test does not name one:
  // keep that away from the user's own, and the machine's deployment settings out.
  const auto data = std::filesystem::temp_directory_path() / ("ragfling-test-data-" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  for (const char* v : {"RAGFLING_DEPLOYMENT", "RAGFLING_COLLECTOR_URL", "RAGFLING_CONFIG_URL", "RAGFLING_PING_ADDRESS",
                        "RAGFLING_NETWORK_SETTINGS_COMMAND", "RAGFLING_MEDIATION_SDK_KEY", "RAGFLING_INTERSTITIAL_UNIT",
                        "RAGFLING_BANNER_UNIT", "RAGFLING_APP_OPEN_UNIT"})
    unsetenv(v);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return rc;
}
