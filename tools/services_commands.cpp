/*
 * Adds two subcommands to a CLI11 app and runs whichever one was parsed. Registration binds the
 * options to fields of one file-level struct, parsing fills them, and the run step reads them, so
 * the calls must come in that order. One command lists or uploads a queue of stored events; the
 * other blocks in a local server until a signal stops it.
 */
#include "tools/services_commands.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/io/paths.h"
#include "engine/platform/collector_server.h"
#include "engine/platform/event_store.h"
#include "engine/platform/event_uploader.h"

namespace tools {
namespace {

struct {
  CLI::App* events = nullptr;
  CLI::App* serve = nullptr;
  std::string dataDir;
  std::string upload;
  int port = 8765;
  std::string db = "collector.sqlite";
  std::string config;
} g;

// Captureless signal handlers can't reach a local server, so they go through this pointer; it is
// non-null only while serve() has a bound server.
rf::CollectorServer* g_server = nullptr;

int listEvents() {
  const std::filesystem::path dir = g.dataDir;
  if (!std::filesystem::exists(dir / rf::EventStore::kFileName)) {
    std::cout << "no analytics queue in " << dir.string() << std::endl;
    // A missing queue is a normal result for listing, but a failure when an upload was asked for.
    return g.upload.empty() ? 0 : 1;
  }
  if (!g.upload.empty()) {
    rf::EventUploader up(dir, g.upload, {.batch = 100, .firstBackoff = std::chrono::milliseconds(200)});
    if (!up.running()) return 2;
    if (!up.drain(std::chrono::seconds(30))) {
      std::cerr << "the collector did not take every event within 30 s" << std::endl;
      return 1;
    }
    std::cout << "uploaded " << up.acknowledged() << " event(s)" << std::endl;
    return 0;
  }
  rf::EventStore store(dir / rf::EventStore::kFileName);
  auto events = store.pending();
  for (const auto& e : events) std::cout << fmt::format("{} {:.3f} {} {} {}", e.id, e.at, e.service, e.name, e.params) << "\n";
  std::cout << events.size() << " event(s) queued" << std::endl;
  return 0;
}

int serve() {
  // Empty means the option was not given; the asset root is looked up only when this command runs.
  if (g.config.empty()) g.config = (rf::assetRoot() / "config/remote_config.json").string();
  std::string config;
  {
    std::ifstream in(g.config);
    if (!in) {
      std::cerr << "--config: cannot read " << g.config << std::endl;
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    config = ss.str();
  }
  // The server gets the config's text, not its path, so later edits to the file need a restart.
  rf::CollectorServer server(g.db, config);
  // With --port 0 the returned number differs from g.port, so the message below prints the
  // returned one.
  const int port = server.bind(g.port);
  if (port < 0) {
    std::cerr << "cannot listen on 127.0.0.1:" << g.port << std::endl;
    return 1;
  }
  g_server = &server;
  std::signal(SIGINT, [](int) { if (g_server) g_server->stop(); });
  std::signal(SIGTERM, [](int) { if (g_server) g_server->stop(); });
  std::cout << "serving on http://127.0.0.1:" << port << " (POST /collect, GET /config), storing in " << g.db
            << std::endl;
  server.serve();
  // Cleared before the local server is destroyed, so a later signal finds null.
  g_server = nullptr;
  return 0;
}

}  // namespace

void addServicesCommands(CLI::App& app) {
  g.events = app.add_subcommand("events", "List the analytics queue of a data folder, or upload it");
  g.events->add_option("--data-dir", g.dataDir, "the game's data folder")->required();
  g.events->add_option("--upload", g.upload, "send the queue to this collector (http://127.0.0.1:PORT)");
  g.serve = app.add_subcommand("serve", "A loopback collector and config server for development");
  g.serve->add_option("--port", g.port, "port on 127.0.0.1 (0: any free port)")->check(CLI::Range(0, 65535));
  g.serve->add_option("--db", g.db, "SQLite file for the received events");
  g.serve->add_option("--config", g.config, "JSON file served at /config");
}

bool runServicesCommand(int& exitCode) {
  // The pointer is null until registration; the dereferenced App tests true once its subcommand
  // was parsed.
  if (g.events && *g.events) {
    exitCode = listEvents();
    return true;
  }
  if (g.serve && *g.serve) {
    exitCode = serve();
    return true;
  }
  return false;
}

}  // namespace tools
