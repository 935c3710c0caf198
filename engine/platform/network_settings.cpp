/*
 * Starts the configured settings program as a separate process, or logs that none is configured.
 * current picks the installed service or a desktop one made on first need.
 */
#include "engine/platform/network_settings.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/platform/deployment.h"

extern char** environ;

namespace rf {
namespace {
NetworkSettings* g_installed = nullptr;
}

bool DesktopNetworkSettings::spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> raw;
  for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null. The pointers refer to argv's own
  // strings.
  raw.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ);
  // The error is the return value, not errno. Success says only that the program started, not how
  // it ended.
  if (rc != 0) {
    log::warn("network settings: cannot start '{}'", argv[0]);
    return false;
  }
  // Reaped on a thread of its own: the game does not wait for the settings window.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

void DesktopNetworkSettings::open() {
  const auto& cmd = DeploymentSettings::current().networkSettingsCommand;
  if (cmd.empty()) {
    log::info("network settings: no command configured (deployment setting network_settings)");
    return;
  }
  spawn(cmd);
}

NetworkSettings& NetworkSettings::current() {
  if (g_installed) return *g_installed;
  static DesktopNetworkSettings desktop;
  return desktop;
}
void NetworkSettings::setCurrent(NetworkSettings* n) { g_installed = n; }

}  // namespace rf
