#pragma once
// The development collector and config server behind `ragfling-tool serve`: takes the
// uploads of event_uploader.h into its own SQLite file and serves a remote config.
//
//   POST /collect   a batch; every event is kept once per (client, id, at) in
//                   received(client, id, service, name, params, at, copies); a copy
//                   sent again only raises `copies`. Answers {"ack":LAST_ID}.
//   GET  /config    the config text (JSON).
// Listens on 127.0.0.1 only.
#include <filesystem>
#include <memory>
#include <string>

namespace rf {

class CollectorServer {
 public:
  CollectorServer(std::filesystem::path database, std::string configJson);
  ~CollectorServer();
  // Binds 127.0.0.1:port (0 = any free port) and returns the port, or -1.
  int bind(int port);
  // Serves until stop() (from another thread or a signal handler's thread).
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf
