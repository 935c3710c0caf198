#include "engine/platform/network_settings.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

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
  raw.push_back(nullptr);
  // The child is never waited for: SIGCHLD ignored lets the kernel reap it.
  signal(SIGCHLD, SIG_IGN);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ);
  if (rc != 0) log::warn("network settings: cannot start '{}'", argv[0]);
  return rc == 0;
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
