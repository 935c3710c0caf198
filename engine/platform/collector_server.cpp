/*
 * Runs a small HTTP server on the local machine that stores posted event batches in SQLite and
 * serves a fixed configuration text. A POST to /collect is parsed, written in one transaction and
 * answered with the id of its last event, or with status 400 and an error. The calls go bind, then
 * serve, which blocks its thread until stop is called from another.
 */
#include "engine/platform/collector_server.h"

#include <fmt/format.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/json_text.h"

namespace rf {

struct CollectorServer::Impl {
  httplib::Server http;
  sqlite3* db = nullptr;
  // Request handlers can run on several threads at once; the lock keeps one batch's transaction
  // from mixing with another's on the shared connection.
  std::mutex mutex;
  std::string config;
  std::atomic<bool> serveCalled{false}, serveDone{false}, stopRequested{false};

  // A batch is stored whole or not at all: if the third event has no numeric id, the first two are
  // rolled back too. last is the id of the final event in list order, not the largest, and stays
  // as passed in for an empty list. It counts only when the result is true.
  bool store(const json::Node& batch, std::int64_t& last, std::string& error) {
    const json::Node* client = batch.find("client");
    const json::Node* events = batch.find("events");
    if (!client || client->kind != json::Node::Kind::Scalar || !events || events->kind != json::Node::Kind::Array) {
      error = "a batch needs \"client\" and \"events\"";
      return false;
    }
    std::lock_guard lock(mutex);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // An event sent again with the same client, id and time adds no row: three deliveries leave
    // one row with copies at 3.
    sqlite3_prepare_v2(db,
                       "INSERT INTO received(client, id, service, name, params, at, copies) "
                       "VALUES(?,?,?,?,?,?,1) ON CONFLICT(client, id, at) DO UPDATE SET copies = copies + 1",
                       -1, &st, nullptr);
    bool ok = true;
    for (const auto& e : events->items) {
      auto field = [&](const char* k) -> std::string {
        const json::Node* n = e.find(k);
        // A missing or non-scalar text field is stored as empty text; only id and at can reject an
        // event.
        return n && n->kind == json::Node::Kind::Scalar ? n->scalar : std::string();
      };
      const json::Node* idNode = e.find("id");
      const json::Node* atNode = e.find("at");
      auto id = idNode ? idNode->asDouble() : std::nullopt;
      auto at = atNode ? atNode->asDouble() : std::nullopt;
      if (!id || !at) {
        error = "an event needs a numeric \"id\" and \"at\"";
        ok = false;
        break;
      }
      const std::string service = field("service"), name = field("name"), params = field("params");
      // The statement is reused for each event, and SQLite refuses new bindings until it has been
      // reset.
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, client->scalar.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, static_cast<std::int64_t>(*id));
      sqlite3_bind_text(st, 3, service.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, params.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 6, *at);
      if (sqlite3_step(st) != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        ok = false;
        break;
      }
      last = static_cast<std::int64_t>(*id);
    }
    sqlite3_finalize(st);
    // The answer goes out only after the commit: an acknowledged event is on disk.
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
  }
};

CollectorServer::CollectorServer(std::filesystem::path database, std::string configJson)
    : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(configJson);
  if (database.has_parent_path()) std::filesystem::create_directories(database.parent_path());
  if (sqlite3_open(database.string().c_str(), &impl_->db) != SQLITE_OK)
    log::error("collector database {}: {}", database.string(), sqlite3_errmsg(impl_->db));
  sqlite3_exec(impl_->db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
               "CREATE TABLE IF NOT EXISTS received(client TEXT, id INTEGER, service TEXT, name TEXT, "
               "params TEXT, at REAL, copies INTEGER, PRIMARY KEY(client, id, at))",
               nullptr, nullptr, nullptr);

  // The handlers are held by the server inside Impl, so the plain pointer they capture does not
  // outlive its target.
  Impl* impl = impl_.get();
  impl->http.Post("/collect", [impl](const httplib::Request& req, httplib::Response& res) {
    std::string error;
    std::int64_t last = 0;
    auto doc = json::parse(req.body, error);
    if (!doc || !impl->store(*doc, last, error)) {
      res.status = 400;
      res.set_content(fmt::format("{{\"error\":{}}}", json::quote(error)), "application/json");
      return;
    }
    res.set_content(fmt::format("{{\"ack\":{}}}", last), "application/json");
  });
  impl->http.Get("/config", [impl](const httplib::Request&, httplib::Response& res) {
    res.set_content(impl->config, "application/json");
  });
}

CollectorServer::~CollectorServer() {
  // Handlers write through the database handle, so the server is stopped before the handle is
  // closed.
  stop();
  if (impl_->db) sqlite3_close(impl_->db);
}

int CollectorServer::bind(int port) {
  // Port 0 lets the system choose a free port, which is returned; a failed bind gives -1.
  if (port == 0) return impl_->http.bind_to_any_port("127.0.0.1");
  return impl_->http.bind_to_port("127.0.0.1", port) ? port : -1;
}

void CollectorServer::serve() {
  // serve sets its flag before reading stopRequested, and stop does the reverse, so when the two
  // overlap at least one sees the other.
  impl_->serveCalled = true;
  if (!impl_->stopRequested) impl_->http.listen_after_bind();
  impl_->serveDone = true;
}

void CollectorServer::stop() {
  impl_->stopRequested = true;
  // Without a serve call there is no listener to wait for. stopRequested stays set, so a later
  // serve returns without listening.
  if (!impl_->serveCalled) return;
  // A stop that comes before the listener runs would otherwise be lost.
  while (!impl_->serveDone && !impl_->http.is_running()) std::this_thread::yield();
  impl_->http.stop();
}

}  // namespace rf
