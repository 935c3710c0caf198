#pragma once
// ragfling-tool events --data-dir D [--upload URL]
//   lists the analytics queue of a data folder (oldest first); with --upload, sends it to
//   a collector and waits until it is empty.
// ragfling-tool serve --port P [--db FILE] [--config FILE]
//   a development collector and config server on 127.0.0.1 only (collector_server.h).
namespace CLI {
class App;
}

namespace tools {

void addServicesCommands(CLI::App& app);
bool runServicesCommand(int& exitCode);

}  // namespace tools
