#pragma once
// Opening the device's network settings. The desktop form runs the command of the
// deployment setting `network_settings` (a program and its arguments, run directly
// with posix_spawnp: no shell, nothing from outside the settings reaches it). With no
// command configured it writes a log line. Tests install a RecordingNetworkSettings.
#include <string>
#include <vector>

namespace rf {

class NetworkSettings {
 public:
  virtual ~NetworkSettings() = default;
  virtual void open() = 0;
  static NetworkSettings& current();
  static void setCurrent(NetworkSettings* n);  // not owned; nullptr = the desktop form
};

class DesktopNetworkSettings final : public NetworkSettings {
 public:
  void open() override;
  // Runs argv (argv[0] looked up on PATH) without waiting; false when it could not start.
  static bool spawn(const std::vector<std::string>& argv);
};

class RecordingNetworkSettings final : public NetworkSettings {
 public:
  void open() override { ++opened; }
  int opened = 0;
};

}  // namespace rf
